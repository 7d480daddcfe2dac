#include "tools/common/input_text.h"

#include "draws/draw_file.h"
#include "text/files.h"

#include <unistd.h>

namespace tools {

base::Result<std::string> readInput(const std::string& path) {
    const bool standardInput = path.empty() || path == "-";
    auto input = standardInput ? text::readBounded(STDIN_FILENO, draws::kMostDrawFileBytes,
                                                   text::regularFileSize(STDIN_FILENO))
                               : text::readBoundedFile(path, draws::kMostDrawFileBytes);
    if (!input) {
        return base::fail((standardInput ? std::string("标准输入") : path) + "：" + input.error());
    }
    return input;
}

} // namespace tools
