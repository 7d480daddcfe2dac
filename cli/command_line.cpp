#include "cli/command_line.h"

#include "cli/help_text.h"
#include "cli/program_version.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kShortHelp = "-h";
constexpr std::string_view kVersion = "--version";
constexpr std::string_view kEndOfOptions = "--";

bool isOptionWord(std::string_view word) {
    return word.size() > 1 && word.front() == '-';
}

const Option* findOption(const std::vector<Option>& options, std::string_view name) {
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
    return found == options.end() ? nullptr : &*found;
}

} // namespace

base::Failure Given::expected(std::string_view goodValue) const {
    return base::fail(std::string(option) + " 的取值应为 " + std::string(goodValue) + "：" +
                      std::string(value));
}

base::Failure unknownOption(std::string_view name) {
    return base::fail("无法识别的选项：" + std::string(name));
}

base::Failure missingValue(std::string_view name) {
    return base::fail("选项 " + std::string(name) + " 缺少取值");
}

base::Failure unexpectedOperand(std::string_view word) {
    return base::fail("无法识别的参数：" + std::string(word));
}

std::vector<Option> listedOptions(const CommandLine& commandLine) {
    std::vector<Option> options = commandLine.options;
    // The library's own two come last among the operator's options, before the test-only ones.
    const auto testsOnly = std::stable_partition(options.begin(), options.end(), [](const Option& option) {
        return option.audience == Audience::Operator;
    });
    std::vector<Option> own{{.name = std::string(kHelp), .help = "显示本说明"}};
    if (commandLine.answersVersion) {
        own.push_back({.name = std::string(kVersion), .help = "显示版本"});
    }
    options.insert(testsOnly, own.begin(), own.end());
    return options;
}

base::Result<Reading> read(const CommandLine& commandLine, const std::vector<std::string>& arguments) {
    Reading reading;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (optionsEnded || !isOptionWord(word)) {
            reading.operands.emplace_back(word);
            continue;
        }
        if (word == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (word == kHelp || word == kShortHelp) {
            reading.request = Request::Help;
            continue;
        }
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const Option* option = findOption(commandLine.options, name);
        if (option == nullptr && commandLine.answersVersion && word == kVersion) {
            reading.request = reading.request == Request::Help ? Request::Help : Request::Version;
            continue;
        }
        if (option == nullptr || (option->valueName.empty() && equals != std::string_view::npos)) {
            return unknownOption(word);
        }
        Given given{.option = name};
        if (!option->valueName.empty()) {
            if (equals != std::string_view::npos) {
                given.value = word.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                given.value = arguments[++i];
            } else {
                return missingValue(name);
            }
        }
        if (auto taken = option->read(given); !taken) {
            return taken.failure();
        }
    }
    return reading;
}

std::string versionText(const CommandLine& commandLine) {
    return commandLine.name + " " + std::string(programVersion()) + "\n";
}

std::string refusalText(const CommandLine& commandLine, std::string_view message) {
    return commandLine.name + "：" + std::string(message) + "\n（" + commandLine.name +
           " --help 显示用法）\n";
}

std::optional<int> answerRequest(const CommandLine& commandLine, Request request) {
    if (request == Request::Run) {
        return std::nullopt;
    }
    const std::string answer = request == Request::Help ? helpText(commandLine) : versionText(commandLine);
    const bool written =
        std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}

int refuse(const CommandLine& commandLine, std::string_view message) {
    std::fputs(refusalText(commandLine, message).c_str(), stderr);
    return kRefusedStatus;
}

} // namespace cli
