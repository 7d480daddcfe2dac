#include "cli/help_text.h"

#include "cli/text_wrap.h"
#include "text/utf8.h"

namespace cli {
namespace {

constexpr size_t kLineColumns = 80;
constexpr size_t kEntryIndent = 2;
constexpr size_t kHelpColumn = 24; // where an entry's help starts
constexpr size_t kExitHelpColumn = 8;
constexpr size_t kDetailIndent = 6;
constexpr std::string_view kUsageLabel = "用法：";

std::string blanks(size_t count) {
    return std::string(count, ' ');
}

// The paragraph wrapped, each line after `indent` blanks.
std::string indented(std::string_view paragraph, size_t indent) {
    std::string out;
    for (const std::string& line : wrapText(paragraph, kLineColumns - indent)) {
        out += blanks(indent) + line + "\n";
    }
    return out;
}

// "  NAME            HELP…", the help on a line of its own when the name reaches its column.
std::string entry(const std::string& name, std::string_view help, size_t helpColumn = kHelpColumn) {
    std::string out = blanks(kEntryIndent) + name;
    const size_t nameEnd = kEntryIndent + text::displayColumns(name);
    if (nameEnd + 2 > helpColumn) {
        return out + "\n" + indented(help, helpColumn);
    }
    const std::vector<std::string> lines = wrapText(help, kLineColumns - helpColumn);
    for (size_t i = 0; i < lines.size(); ++i) {
        out += (i == 0 ? blanks(helpColumn - nameEnd) : blanks(helpColumn)) + lines[i] + "\n";
    }
    return out;
}

std::string optionEntry(const Option& option) {
    std::string out =
        entry(option.valueName.empty() ? option.name : option.name + " " + option.valueName, option.help);
    for (const std::string& detail : option.details) {
        out += blanks(kDetailIndent) + detail + "\n";
    }
    return out;
}

std::string usageLines(const CommandLine& commandLine) {
    std::string out;
    const size_t labelColumns = text::displayColumns(kUsageLabel);
    for (size_t i = 0; i < commandLine.usage.size(); ++i) {
        const std::string head =
            (i == 0 ? std::string(kUsageLabel) : blanks(labelColumns)) + commandLine.name + " ";
        const size_t headColumns = text::displayColumns(head);
        const std::vector<std::string> lines = wrapText(commandLine.usage[i], kLineColumns - headColumns);
        for (size_t l = 0; l < lines.size(); ++l) {
            out += (l == 0 ? head : blanks(headColumns)) + lines[l] + "\n";
        }
    }
    return out;
}

std::string optionList(const std::vector<Option>& options, Audience audience) {
    std::string out;
    for (const Option& option : options) {
        if (option.audience == audience) {
            out += optionEntry(option);
        }
    }
    return out;
}

} // namespace

std::string helpText(const CommandLine& commandLine) {
    std::string out = usageLines(commandLine) + "\n" + indented(commandLine.summary + "。", 0);
    for (const std::string& paragraph : commandLine.description) {
        out += "\n" + indented(paragraph, 0);
    }
    if (!commandLine.commands.empty()) {
        out += "\n命令：\n";
        for (const Operand& command : commandLine.commands) {
            out += entry(command.name, command.help);
        }
    }
    if (!commandLine.operands.empty()) {
        out += "\n参数：\n";
        for (const Operand& operand : commandLine.operands) {
            out += entry(operand.name, operand.help);
        }
    }
    const std::vector<Option> options = listedOptions(commandLine);
    out += "\n选项：\n" + optionList(options, Audience::Operator);
    if (const std::string testsOnly = optionList(options, Audience::TestsOnly); !testsOnly.empty()) {
        out += "\n测试用的选项（只用于测试，运营时不要给出）：\n" + testsOnly;
    }
    if (!commandLine.exitStatuses.empty()) {
        out += "\n退出码：\n";
        for (const ExitStatus& status : commandLine.exitStatuses) {
            out += entry(std::to_string(status.code), status.meaning, kExitHelpColumn);
        }
    }
    return out;
}

} // namespace cli
