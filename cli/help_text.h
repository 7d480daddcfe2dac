#pragma once
// A program's --help, made from its table (command_line.h) for a terminal 80 columns wide:
//
//     用法：NAME USAGE…
//
//     SUMMARY。
//
//     DESCRIPTION…
//
//     命令：     the table's commands
//     参数：     its operands
//     选项：     its options for the operator, --help and --version
//     测试用的选项（只用于测试，运营时不要给出）：
//     退出码：

#include "cli/command_line.h"

#include <string>

namespace cli {

std::string helpText(const CommandLine& commandLine);

} // namespace cli
