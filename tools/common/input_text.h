#pragma once
// The whole text of a tool's input, a file or standard input, read as it streams in up to the limit
// lottery-server import reads (draws::kMostDrawFileBytes, 256 MiB): never mapped, so a file cut short
// while it is read is an error rather than a signal, and /dev/zero or an endless pipe is refused at the
// limit rather than growing until memory runs out.

#include "base/result.h"

#include <string>

namespace tools {

// The file at `path`, or standard input when the path is empty or "-". A failure names the input:
// "data.txt：文件超过 256 MiB", "标准输入：无法读取：…".
base::Result<std::string> readInput(const std::string& path);

} // namespace tools
