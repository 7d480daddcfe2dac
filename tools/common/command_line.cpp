/*
 * Reads a tool's arguments in one pass, left to right. Each argument is tried as the FILE, then
 * "--", help, a flag and last an option with a value; the syntax callbacks say which names exist,
 * and visit receives them as they are met. Results are written along the way, so common may be
 * partly filled when the reading fails.
 */
#include "tools/common/command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace tools {
namespace {

constexpr std::string_view kFormatNames[] = {"text", "csv", "json"}; // in OutputFormat's order

} // namespace

bool readCommandLine(const std::vector<std::string_view>& arguments, const CommandLineSyntax& syntax,
                     const CommandLineVisitor& visit, CommonArguments& common, std::string& error) {
    bool optionsEnded = false;
    bool inputGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // An empty argument or a lone "-" is shorter than two characters and so is taken as the
        // FILE.
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            if (inputGiven) {
                error = "more than one FILE: " + std::string(argument);
                return false;
            }
            common.inputPath = argument;
            // A separate flag is needed because an empty FILE argument leaves inputPath looking as
            // if none was given.
            inputGiven = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            // Reading goes on after help, so a later mistake still makes the call fail.
            common.help = true;
            continue;
        }
        if (syntax.isFlag(argument)) {
            if (!visit(argument, {}, error)) {
                return false;
            }
            continue;
        }
        std::string_view name = argument;
        std::string_view value;
        // Only the first '=' splits, so "--name=a=b" gives the value "a=b".
        const size_t equals = argument.find('=');
        if (equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (!syntax.takesValue(name)) {
            error = "unknown option: " + std::string(argument);
            return false;
        }
        if (equals == std::string_view::npos) {
            if (i + 1 >= arguments.size()) {
                error = "option " + std::string(name) + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, even one that starts with "-",
            // and the increment keeps it from being read again as an option.
            value = arguments[++i];
        }
        if (!visit(name, value, error)) {
            return false;
        }
    }
    return true;
}

bool readWholeCount(std::string_view value, int32_t most, int32_t& count) {
    int32_t read = 0;
    const auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), read);
    // The end check refuses "12x", and the lower bound refuses "-5", which from_chars itself
    // accepts; count is left alone on failure.
    if (problem != std::errc() || end != value.data() + value.size() || read < 1 || read > most) {
        return false;
    }
    count = read;
    return true;
}

bool readOutputFormat(std::string_view value, OutputFormat& format, std::string& error) {
    const auto* name = std::find(std::begin(kFormatNames), std::end(kFormatNames), value);
    if (name == std::end(kFormatNames)) {
        error = "--format needs text, csv or json, not '" + std::string(value) + "'";
        return false;
    }
    // The position in kFormatNames becomes the enum value, so both lists must keep the same order.
    format = static_cast<OutputFormat>(name - std::begin(kFormatNames));
    return true;
}

} // namespace tools
