#pragma once
// One table of a program's command line: its options with the reader of each value, its operands, its
// exit statuses and the texts that explain them. The program's --help (help_text.h) and its manual page
// (manual_page.h) are made from the same table, and every program refuses a command line in the same
// words:
//
//     无法识别的选项：--bogus
//     选项 --db 缺少取值
//     --interval 的取值应为 1 到 86400 之间的秒数：0        (Given::expected)
//     无法识别的参数：extra                                 (unexpectedOperand)
//
// A table is made by a function of the program that ties each reader to the settings it fills:
//
//     cli::CommandLine commandLine(Options& options) {
//         return {.name = "draw-stats", .summary = "…", .usage = {"[选项] [FILE]"},
//                 .options = {{.name = "--window", .valueName = "W", .help = "…",
//                              .read = cli::wholeNumber(options.window, 1, kMost, "期数")}}};
//     }
//     Options options;
//     const auto reading = cli::read(commandLine(options), arguments);
//
// The words are read the usual way: options and operands in any order, "--name value" or
// "--name=value", "--" before operands that start with "-", "-" alone an operand (standard input), and
// -h for --help. --help, and --version where the table answers it, are the library's own.

#include "base/result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Whom an option is for: the test-only ones are listed apart, headed as such.
enum class Audience { Operator, TestsOnly };

// An option as given, for the reader of its value.
struct Given {
    std::string_view option; // "--interval"
    std::string_view value;  // empty for an option without a value

    // The refusal of a value that does not fit, in the words every program uses:
    // "--interval 的取值应为 1 到 86400 之间的秒数：0".
    base::Failure expected(std::string_view goodValue) const;
};

// Takes an option into the program's settings; a failure refuses the command line with its message as
// it stands.
using Reader = std::function<base::Result<void>(const Given& given)>;

struct Option {
    std::string name;      // "--listen"
    std::string valueName; // "ADDR:PORT"; empty for an option without a value
    std::string help;      // one paragraph, wrapped where it is shown
    Reader read;
    Audience audience = Audience::Operator;
    std::vector<std::string> details = {}; // lines shown as they stand below the help (a list of choices)
};

// A word that is not an option: a file, a command with its arguments.
struct Operand {
    std::string name; // "FILE", "recent N"
    std::string help;
};

struct ExitStatus {
    int code = 0;
    std::string meaning;
};

// The command line of a program, or of one of its commands ("lottery-server import").
struct CommandLine {
    std::string name;                     // as typed: "draw-stats", "lottery-server import"
    std::string summary;                  // what it does, in one line (the manual page's NAME)
    std::vector<std::string> usage;       // each a synopsis after the name: "[选项] [FILE]"
    std::vector<std::string> description; // paragraphs
    std::vector<Operand> commands;        // listed under 命令 (draw-query's)
    std::vector<Operand> operands;        // listed with the options (FILE)
    std::vector<Option> options;          // without --help and --version, which are added
    std::vector<ExitStatus> exitStatuses;
    // --version answers the program's version; a command of a program leaves it to the program (and may
    // use the name itself: release-sign sign --version V).
    bool answersVersion = true;
};

enum class Request { Run, Help, Version };

struct Reading {
    Request request = Request::Run;
    std::vector<std::string> operands; // in the order given
};

// Reads the arguments after the program's name (or its command's word), running each option's reader
// in the order given. A failure names the first word that does not fit.
base::Result<Reading> read(const CommandLine& commandLine, const std::vector<std::string>& arguments);

// The options of the table with --help and --version (where answered) added, in the order listed.
std::vector<Option> listedOptions(const CommandLine& commandLine);

// The refusals every program uses.
base::Failure unknownOption(std::string_view name);
base::Failure missingValue(std::string_view name);
base::Failure unexpectedOperand(std::string_view word);

// "draw-stats 1.15\n": the name and the version of this build.
std::string versionText(const CommandLine& commandLine);

// What a refused command line writes on standard error:
// "draw-stats：MESSAGE\n（draw-stats --help 显示用法）\n".
std::string refusalText(const CommandLine& commandLine, std::string_view message);

// The exit status of a refused command line, every program's.
inline constexpr int kRefusedStatus = 2;

// For a program's main: writes the help or the version asked for on standard output and gives 0
// (1 when it cannot be written); nothing when the program is to run.
std::optional<int> answerRequest(const CommandLine& commandLine, Request request);

// Writes refusalText on standard error and gives kRefusedStatus.
int refuse(const CommandLine& commandLine, std::string_view message);

} // namespace cli
