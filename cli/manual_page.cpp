#include "cli/manual_page.h"

#include "cli/program_version.h"
#include "cli/text_wrap.h"

#include <cstdio>
#include <fstream>

namespace cli {
namespace {

// man(1) sets text 7 columns in, and an entry's text 7 more, on lines a little shorter than the terminal:
// both fit one of 80 columns with room to spare.
constexpr size_t kBodyColumns = 68;
constexpr size_t kEntryColumns = 60;

// A line of text as roff reads it literally: no escape, no request, and - the minus sign that option
// names and dates are typed with (a plain - may print as a hyphen).
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
    }
    return out.starts_with('.') || out.starts_with('\'') ? "\\&" + out : out;
}

std::string bold(std::string_view text) {
    return "\\fB" + escaped(text) + "\\fR";
}

std::string italic(std::string_view text) {
    return "\\fI" + escaped(text) + "\\fR";
}

// The paragraph broken into lines of `columns`, each kept to itself.
std::string paragraph(std::string_view text, size_t columns) {
    std::string out;
    const std::vector<std::string> lines = wrapText(text, columns);
    for (size_t i = 0; i < lines.size(); ++i) {
        out += (i == 0 ? "" : ".br\n") + escaped(lines[i]) + "\n";
    }
    return out;
}

std::string paragraphs(const std::vector<std::string>& texts, size_t columns) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        out += (i == 0 ? "" : ".PP\n") + paragraph(texts[i], columns);
    }
    return out;
}

std::string entry(const std::string& head, std::string_view help) {
    return ".TP\n" + head + "\n" + paragraph(help, kEntryColumns);
}

// A command's first word in bold, its arguments in italics: "recent N".
std::string commandHead(std::string_view name) {
    const size_t blank = name.find(' ');
    return blank == std::string_view::npos
               ? bold(name)
               : bold(name.substr(0, blank)) + " " + italic(name.substr(blank + 1));
}

std::string optionEntries(const std::vector<Option>& options, Audience audience) {
    std::string out;
    for (const Option& option : options) {
        if (option.audience != audience) {
            continue;
        }
        out += entry(bold(option.name) + (option.valueName.empty() ? "" : " " + italic(option.valueName)),
                     option.help);
        if (!option.details.empty()) {
            out += ".RS\n.nf\n";
            for (const std::string& detail : option.details) {
                out += escaped(detail) + "\n";
            }
            out += ".fi\n.RE\n";
        }
    }
    return out;
}

std::string synopsis(const CommandLine& commandLine) {
    std::string out;
    for (size_t i = 0; i < commandLine.usage.size(); ++i) {
        out += (i == 0 ? "" : ".br\n") + bold(commandLine.name) + " " + escaped(commandLine.usage[i]) + "\n";
    }
    return out;
}

std::string description(const CommandLine& commandLine) {
    std::vector<std::string> texts{commandLine.summary + "。"};
    texts.insert(texts.end(), commandLine.description.begin(), commandLine.description.end());
    return paragraphs(texts, kBodyColumns);
}

std::string exitEntries(const std::vector<ExitStatus>& statuses) {
    std::string out;
    for (const ExitStatus& status : statuses) {
        out += entry(bold(std::to_string(status.code)), status.meaning);
    }
    return out;
}

std::string operandEntries(const std::vector<Operand>& operands) {
    std::string out;
    for (const Operand& operand : operands) {
        out += entry(italic(operand.name), operand.help);
    }
    return out;
}

// A command with a table of its own, in a subsection of COMMANDS.
std::string commandSection(const CommandLine& command) {
    std::string out = ".SS \"" + escaped(command.name) + "\"\n" + synopsis(command) + ".PP\n" +
                      description(command) + operandEntries(command.operands) +
                      optionEntries(listedOptions(command), Audience::Operator);
    if (!command.exitStatuses.empty()) {
        out += ".PP\n退出码：\n" + exitEntries(command.exitStatuses);
    }
    return out;
}

std::string commandsSection(const ManualPage& page) {
    if (page.commands.empty() && page.program.commands.empty()) {
        return {};
    }
    std::string out = ".SH COMMANDS\n";
    if (page.commands.empty()) {
        for (const Operand& command : page.program.commands) {
            out += entry(commandHead(command.name), command.help);
        }
    }
    for (const CommandLine& command : page.commands) {
        out += commandSection(command);
    }
    return out;
}

std::string testOnlySection(const ManualPage& page) {
    std::string entries = optionEntries(listedOptions(page.program), Audience::TestsOnly);
    for (const CommandLine& command : page.commands) {
        entries += optionEntries(listedOptions(command), Audience::TestsOnly);
    }
    return entries.empty() ? std::string()
                           : ".SH \"TEST-ONLY OPTIONS\"\n" +
                                 paragraph("只用于测试，运营时不要给出。", kBodyColumns) + entries;
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

} // namespace

std::string manualPageText(const ManualPage& page, std::string_view date) {
    const CommandLine& program = page.program;
    std::string out = ".\\\" The manual page of " + program.name +
                      ", made from its table of options (cli/manual_page.cpp).\n";
    out += ".TH " + escaped(upperCase(program.name)) + " 1 " + escaped(date) + " \"" + escaped(program.name) +
           " " + escaped(programVersion()) + "\" \"User Commands\"\n";
    out += ".ad l\n.nh\n";
    out += ".SH NAME\n" + escaped(program.name) + " \\- " + escaped(program.summary) + "\n";
    out += ".SH SYNOPSIS\n" + synopsis(program);
    out += ".SH DESCRIPTION\n" + description(program);
    out += commandsSection(page);
    if (!program.operands.empty()) {
        out += ".SH ARGUMENTS\n" + operandEntries(program.operands);
    }
    out += ".SH OPTIONS\n" + optionEntries(listedOptions(program), Audience::Operator);
    out += testOnlySection(page);
    if (!program.exitStatuses.empty()) {
        out += ".SH \"EXIT STATUS\"\n" + exitEntries(program.exitStatuses);
    }
    return out;
}

int writeManualPage(const ManualPage& page, int argc, char** argv) {
    constexpr int kFailed = 2;
    if (argc != 3) {
        std::fprintf(stderr, "用法：%s OUTPUT YYYY-MM-DD\n", argc > 0 ? argv[0] : "manual-page-writer");
        return kFailed;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    if (!(file << manualPageText(page, argv[2])) || !file.flush()) {
        std::fprintf(stderr, "%s：无法写入\n", argv[1]);
        return kFailed;
    }
    return 0;
}

} // namespace cli
