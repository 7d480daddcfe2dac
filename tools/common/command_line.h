#pragma once
// The command line of a tool, read the usual way: options and operands in any order, "--name value" or
// "--name=value" for an option that takes a value, "--" before operands that start with "-", and "-"
// alone an operand (standard input, for most tools).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CommandLineSyntax {
    std::function<bool(std::string_view name)> takesValue; // options with a value: "--window"
    std::function<bool(std::string_view argument)> isFlag; // options without one: "--help", "-h"
};

// One argument as read: an option's name and its value (empty for a flag), or an operand (empty name).
// Returns false, with a message in `error`, to stop.
using CommandLineVisitor =
    std::function<bool(std::string_view name, std::string_view value, std::string& error)>;

// Gives each argument to `visit` in order. False with a message on an unknown option, an option without
// its value, or when `visit` stops.
bool readCommandLine(const std::vector<std::string_view>& arguments, const CommandLineSyntax& syntax,
                     const CommandLineVisitor& visit, std::string& error);

// A whole number from 1 to `most` and nothing else (no sign, no blanks).
bool readWholeCount(std::string_view value, int32_t most, int32_t& count);

// The forms a tool's report comes in: --format text|csv|json.
enum class OutputFormat { Text, Csv, Json };

// Reads the value of --format; false with a message for anything else.
bool readOutputFormat(std::string_view value, OutputFormat& format, std::string& error);

} // namespace tools
