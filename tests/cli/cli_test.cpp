// One table of options: how it reads a command line, and the help and the manual page made from it.
#include "cli/command_line.h"
#include "cli/help_text.h"
#include "cli/manual_page.h"
#include "cli/text_wrap.h"
#include "cli/value_readers.h"
#include "text/split.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace {

// Where the table's readers put what they read. The order list keeps each accepted --name value,
// so a repeated option can be checked value by value, while name holds only the last.
struct Settings {
    int seconds = 0;
    std::string name;
    bool quiet = false;
    bool testing = false;
    std::vector<std::string> order;
};

// Builds the table that the tests share. Its readers write into settings by reference, so settings
// must outlive the table and any reading done with it.
cli::CommandLine table(Settings& settings) {
    return {
        .name = "demo",
        .summary = "演示用的程序",
        .usage = {"[选项] [FILE]"},
        .description =
            {"一段很长的说明，用来看换行：每一行都不超过终端的宽度，中文在两个字之间断开，英文在空格处断开，"
             "比如 /etc/tessary-ssc/deploy.ini 这样的路径不会被拆开。"},
        .operands = {{"FILE", "要读的文件"}},
        .options = {{.name = "--seconds",
                     .valueName = "S",
                     .help = "秒数",
                     .read = cli::wholeNumber(settings.seconds, 1, 60, "秒数")},
                    {.name = "--name",
                     .valueName = "NAME",
                     .help = "名字",
                     .read = [&settings](const cli::Given& given) -> base::Result<void> {
                         // A reader can refuse a value in its own words. It returns before storing
                         // anything, and the refusal test expects the text to arrive unchanged.
                         if (given.value == "bad") {
                             return base::fail("名字 bad 不行");
                         }
                         settings.name = given.value;
                         settings.order.emplace_back(given.value);
                         return base::ok();
                     }},
                    {.name = "--testing",
                     .help = "只给测试用",
                     .read = cli::flag(settings.testing),
                     .audience = cli::Audience::TestsOnly,
                     .details = {"one    第一种", "two    第二种"}},
                    {.name = "--quiet", .help = "少说话", .read = cli::flag(settings.quiet)}},
        .exitStatuses = {{0, "成功"}, {2, "参数不对"}},
    };
}

base::Result<cli::Reading> readWords(Settings& settings, const std::vector<std::string>& words) {
    return cli::read(table(settings), words);
}

TEST(CommandLine, ReadsOptionsAndOperandsInAnyOrder) {
    Settings settings;
    // The value of --name=x=y starts after the first equals sign, giving x=y. The next --name
    // takes -z although it looks like an option. After the bare -- every word is an operand, so
    // --b is not refused as unknown.
    const auto read = readWords(
        settings, {"a.txt", "--seconds", "5", "--name=x=y", "--quiet", "--name", "-z", "--", "--b", "-"});
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->request, cli::Request::Run);
    EXPECT_EQ(read->operands, (std::vector<std::string>{"a.txt", "--b", "-"}));
    EXPECT_EQ(settings.seconds, 5);
    EXPECT_EQ(settings.order, (std::vector<std::string>{"x=y", "-z"}))
        << "a value is the next word, whatever it is";
    EXPECT_TRUE(settings.quiet);
    EXPECT_FALSE(settings.testing);

    Settings asked;
    EXPECT_EQ(readWords(asked, {"-h"})->request, cli::Request::Help);
    EXPECT_EQ(readWords(asked, {"--version", "--quiet"})->request, cli::Request::Version);
    // Help wins over version even when it comes later on the line.
    EXPECT_EQ(readWords(asked, {"--version", "--help"})->request, cli::Request::Help);
}

TEST(CommandLine, RefusesInTheWordsEveryProgramUses) {
    // Each row is a command line and its whole refusal. A flag given a value is refused as an
    // unknown option, with the value quoted. 61 is one past the range, and 5s is not read as 5. An
    // empty word still counts as a value, so it gets the range message with nothing after the
    // colon, not the one for a missing value.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--helpp"}, "无法识别的选项：--helpp"},
        {{"--quiet=1"}, "无法识别的选项：--quiet=1"},
        {{"-x"}, "无法识别的选项：-x"},
        {{"--quiet", "--seconds"}, "选项 --seconds 缺少取值"},
        {{"--seconds", "61"}, "--seconds 的取值应为 1 到 60 之间的秒数：61"},
        {{"--seconds=5s"}, "--seconds 的取值应为 1 到 60 之间的秒数：5s"},
        {{"--seconds", ""}, "--seconds 的取值应为 1 到 60 之间的秒数："},
        {{"--name", "bad"}, "名字 bad 不行"},
    };
    for (const auto& [words, message] : cases) {
        Settings settings;
        const auto read = readWords(settings, words);
        ASSERT_FALSE(read) << testing::PrintToString(words);
        EXPECT_EQ(read.error(), message);
    }
    Settings settings;
    EXPECT_EQ(cli::refusalText(table(settings), "无法识别的参数：x"),
              "demo：无法识别的参数：x\n（demo --help 显示用法）\n");
    // A command of a program leaves --version to the program.
    cli::CommandLine command = table(settings);
    command.answersVersion = false;
    EXPECT_EQ(cli::read(command, {"--version"}).error(), "无法识别的选项：--version");
}

TEST(HelpText, ListsEveryEntryWithinEightyColumnsAndTheTestOptionsApart) {
    Settings settings;
    const std::string help = cli::helpText(table(settings));
    EXPECT_TRUE(help.starts_with("用法：demo [选项] [FILE]\n\n演示用的程序。\n")) << help;
    // Width is counted in terminal columns, not bytes: a Chinese character takes three bytes in
    // UTF-8 but two columns.
    for (const std::string& line : text::splitText(help, "\n")) {
        EXPECT_LE(text::displayColumns(line), 80u) << line;
    }
    const size_t testsHeading = help.find("测试用的选项");
    ASSERT_NE(testsHeading, std::string::npos) << help;
    for (const char* entry :
         {"  FILE ", "  --seconds S ", "  --name NAME ", "  --quiet ", "  --help ", "  --version "}) {
        // find() gives npos, the largest size_t, for an entry that is absent, so this fails for a
        // missing entry as well as a misplaced one. The table does not declare --help and
        // --version; the help text adds them.
        EXPECT_LT(help.find(entry), testsHeading) << entry;
    }
    EXPECT_GT(help.find("  --testing "), testsHeading);
    EXPECT_GT(help.find("      one    第一种\n"), testsHeading);
    EXPECT_NE(help.find("/etc/tessary-ssc/deploy.ini"), std::string::npos) << "a path is never cut";
    EXPECT_NE(help.find("退出码：\n  0     成功\n  2     参数不对\n"), std::string::npos) << help;
}

TEST(TextWrap, BreaksChineseBetweenCharactersAndLatinAtBlanks) {
    // At two columns a Chinese character, the first five characters with their comma fill exactly
    // 10. "癸 abc" takes 6, and a blank with defgh would make 12, so the line ends there and the
    // blank is dropped. "defgh（子" takes 9, which leaves no room for another wide character.
    const auto lines = cli::wrapText("甲乙丙丁，戊己庚辛壬癸 abc defgh（子丑）", 10);
    for (const std::string& line : lines) {
        EXPECT_LE(text::displayColumns(line), 10u) << line;
        // A comma or closing bracket must not open a line, and an opening bracket must not end
        // one.
        EXPECT_FALSE(line.starts_with("，") || line.starts_with("）")) << line;
        EXPECT_FALSE(line.ends_with("（")) << line;
    }
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : "|") + line;
    }
    EXPECT_EQ(joined, "甲乙丙丁，|戊己庚辛壬|癸 abc|defgh（子|丑）")
        << "nothing lost but the blank a line ends at";
    // A word wider than the line stays whole, here 22 columns against 5, and empty text still
    // gives one empty line.
    EXPECT_EQ(cli::wrapText("a-very-long-word-alone", 5), std::vector<std::string>{"a-very-long-word-alone"});
    EXPECT_EQ(cli::wrapText("", 5), std::vector<std::string>{""});
}

TEST(ManualPage, HasItsSectionsEachOptionAnEntryAndLeftAlignedLines) {
    Settings settings;
    // The second table stands for a command of the program. It gets a subsection of its own under
    // COMMANDS, while the first table supplies the page's name and synopsis.
    cli::CommandLine command = table(settings);
    command.name = "demo run";
    command.answersVersion = false;
    const std::string page = cli::manualPageText({table(settings), {command}}, "2026-12-14");
    EXPECT_NE(page.find(".TH DEMO 1 2026\\-12\\-14 \"demo "), std::string::npos) << page;
    const std::vector<std::string> lines = text::splitText(page, "\n");
    // Gives the index of the first line equal to the text, or the number of lines when there is
    // none. A missing line on the left of an EXPECT_LT therefore fails the check.
    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    // The request for left alignment has to come before the first section to govern the whole
    // page.
    EXPECT_LT(at(".ad l"), at(".SH NAME"));
    EXPECT_EQ(lines[at(".SH NAME") + 1], "demo \\- 演示用的程序");
    EXPECT_EQ(lines[at(".SH SYNOPSIS") + 1], "\\fBdemo\\fR [选项] [FILE]");
    EXPECT_LT(at(".SH SYNOPSIS"), at(".SH DESCRIPTION"));
    EXPECT_LT(at(".SH DESCRIPTION"), at(".SH COMMANDS"));
    EXPECT_EQ(lines[at(".SS \"demo run\"") - 1 + 1], ".SS \"demo run\"");
    EXPECT_LT(at(".SH OPTIONS"), at(".SH \"TEST-ONLY OPTIONS\""));
    EXPECT_LT(at(".SH \"TEST-ONLY OPTIONS\""), at(".SH \"EXIT STATUS\""));
    // Each option an entry of its own, the last one too; the test-only one only in its own section.
    for (const char* entry : {"\\fB\\-\\-seconds\\fR \\fIS\\fR", "\\fB\\-\\-quiet\\fR", "\\fB\\-\\-help\\fR",
                              "\\fB\\-\\-version\\fR", "\\fB\\-\\-testing\\fR"}) {
        const auto line = at(entry);
        ASSERT_LT(line, static_cast<std::ptrdiff_t>(lines.size())) << entry;
        // The .TP macro takes the line after it as the entry's tag, so it must stand directly
        // before each option.
        EXPECT_EQ(lines[line - 1], ".TP") << entry;
    }
    // Since at() finds the first match, a place after this heading also rules out an earlier entry
    // among the ordinary options.
    EXPECT_GT(at("\\fB\\-\\-testing\\fR"), at(".SH \"TEST-ONLY OPTIONS\""));
    for (const std::string& line : lines) {
        // Only running text is measured; lines that start with a request or a font change are left
        // out.
        if (!line.starts_with(".") && !line.starts_with("\\f")) {
            EXPECT_LE(text::displayColumns(line), 68u) << line;
        }
    }
}

} // namespace
