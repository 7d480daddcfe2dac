#pragma once
// The command line of a tool that reads one file, read the usual way: options and the FILE in any order,
// "--name value" or "--name=value" for an option that takes a value, "--" before a FILE that starts with
// "-", "-" alone standard input, and --help (or -h) for the usage.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CommandLineSyntax {
    std::function<bool(std::string_view name)> takesValue; // options with a value: "--window"
    std::function<bool(std::string_view argument)> isFlag; // the tool's options without one: "--all"
};

// What every such command line holds besides the tool's own options.
struct CommonArguments {
    std::string inputPath; // FILE; empty when not given (standard input)
    bool help = false;     // --help or -h
};

// One of the tool's options as read: its name and its value (empty for a flag). Returns false, with a
// message in `error`, to stop.
using CommandLineVisitor =
    std::function<bool(std::string_view name, std::string_view value, std::string& error)>;

// Gives each of the tool's options to `visit` in order. False with a message on an unknown option, an
// option without its value, a second FILE, or when `visit` stops.
bool readCommandLine(const std::vector<std::string_view>& arguments, const CommandLineSyntax& syntax,
                     const CommandLineVisitor& visit, CommonArguments& common, std::string& error);

// A whole number from 1 to `most` and nothing else (no sign, no blanks).
bool readWholeCount(std::string_view value, int32_t most, int32_t& count);

// The forms a tool's report comes in: --format text|csv|json.
enum class OutputFormat { Text, Csv, Json };

// Reads the value of --format; false with a message for anything else.
bool readOutputFormat(std::string_view value, OutputFormat& format, std::string& error);

} // namespace tools
