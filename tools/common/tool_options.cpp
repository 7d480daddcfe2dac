#include "tools/common/tool_options.h"

#include "cli/value_readers.h"

namespace tools {

cli::Option formatOption(OutputFormat& format, std::string help, bool* given) {
    const cli::Reader choose = cli::choice(
        format, {{"text", OutputFormat::Text}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}});
    return {.name = "--format",
            .valueName = "F",
            .help = std::move(help),
            .read = [choose, given](const cli::Given& value) -> base::Result<void> {
                if (given != nullptr) {
                    *given = true;
                }
                return choose(value);
            }};
}

base::Result<std::string> inputPathOf(const std::vector<std::string>& operands) {
    if (operands.size() > 1) {
        return base::fail("只能读一个文件，多给了：" + operands[1]);
    }
    return operands.empty() ? std::string() : operands.front();
}

} // namespace tools
