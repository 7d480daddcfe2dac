#include "tools/common/report_tool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

int toolFailure(std::string_view program, std::string_view message) {
    std::fprintf(stderr, "%.*s：%.*s\n", static_cast<int>(program.size()), program.data(),
                 static_cast<int>(message.size()), message.data());
    return kToolFailure;
}

int writeReport(std::string_view program, const std::string& report) {
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() || std::fflush(stdout) != 0) {
        return toolFailure(program, std::string("无法写出结果：") + std::strerror(errno));
    }
    return 0;
}

} // namespace tools
