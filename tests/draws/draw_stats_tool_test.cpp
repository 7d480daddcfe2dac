// draw-stats, the real program: the three draw forms give the same figures, and a bad history is refused
// as plan-backtest refuses it.
#include "draws/draw_statistics.h"
#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::runTool;
using testsupport::ToolRun;

// Runs the built draw-stats and plan-backtest programs on fixtures, on files written for a case
// and on endless input, and checks exit status and output. One history kept in three forms must
// give identical figures, with the table form as the reference. Histories that cannot be used go
// to both programs, whose messages must agree once the program names are cut off. Further tests
// cover wrong options, the limit on input size and a file that shrinks while it is read. Status 0
// stands for success and 2 for a refusal.
std::string fixture(const std::string& name) {
    return testsupport::sourcePath("tests/draws/fixtures/" + name);
}

// Joins the arguments into the text printed when a check fails, so that one case of a loop can be
// told from the others.
std::string label(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += argument + " ";
    }
    return text;
}

TEST(DrawStatsTool, TheThreeFormsGiveTheSameFigures) {
    // The same eight draws of a 59-a-day lottery, newest 20190710004 with 75208.
    const ToolRun table = runTool("draw-stats", {"--format", "json", fixture("draws-59.txt")});
    ASSERT_EQ(table.exitStatus, 0) << table.err;
    for (const char* other : {"draws-59.csv", "draws-59.json"}) {
        for (const char* format : {"json", "csv", "text"}) {
            const std::vector<std::string> arguments{"--format", format, fixture(other)};
            const ToolRun run = runTool("draw-stats", arguments);
            EXPECT_EQ(run.exitStatus, 0) << label(arguments) << run.err;
            // The table form is run again in the same output format, so each comparison is of
            // whole outputs, byte for byte.
            EXPECT_EQ(run.out, runTool("draw-stats", {"--format", format, fixture("draws-59.txt")}).out)
                << label(arguments);
        }
    }
    // Read from standard input as well.
    EXPECT_EQ(runTool("draw-stats", {"--format=json"}, fixture("draws-59.json")).out, table.out);

    // ordered_json keeps the keys as they were written, where plain json would sort them by name.
    // The checks of key order below depend on it.
    const auto json = nlohmann::ordered_json::parse(table.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"draws", "window", "positions", "verdict"}));
    EXPECT_EQ(json["draws"], 8);
    EXPECT_EQ(json["window"], 100);
    ASSERT_EQ(json["positions"].size(), 5u);
    const auto& first = json["positions"][0];
    keys.clear();
    for (const auto& [key, value] : first.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "counts", "omission", "maxOmission", "chi2", "df", "p",
                                              "pHolm", "bigSmallRun", "oddEvenRun"}));
    EXPECT_EQ(first["name"], "万");
    // Ten digits whose counts have a fixed sum leave nine degrees of freedom.
    EXPECT_EQ(first["df"], 9);
    EXPECT_EQ(first["omission"][7], 0); // the newest draw's digits: 7 5 2 0 8
    EXPECT_EQ(json["positions"][4]["omission"][8], 0);
    // A run's side is that of the newest digit: 7 at the first position is 大, and 0 at the fourth
    // is even, 双.
    EXPECT_EQ(first["bigSmallRun"]["side"], "大");
    EXPECT_EQ(json["positions"][3]["oddEvenRun"]["side"], "双");
    int64_t counted = 0;
    for (const auto& count : first["counts"]) {
        counted += count.get<int64_t>();
    }
    // The default window of 100 is longer than the history, so the ten counts of a position add up
    // to all eight draws.
    EXPECT_EQ(counted, 8);
}

TEST(DrawStatsTool, TheWindowBoundsTheCountsAndTheTextSaysWhatItMeans) {
    const ToolRun csv = runTool("draw-stats", {"--window", "3", "--format", "csv", fixture("draws-59.csv")});
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "position,digit,count,omission,max_omission,omission_chance,chi2,p,p_holm,big_small,"
              "big_small_run,big_small_chance,odd_even,odd_even_run,odd_even_chance,verdict");
    int64_t rows = 0;
    int64_t counted = 0;
    // Starts after the header and moves from one row's start to the next. The newline ending the
    // last row brings the position to the text's size, which ends the loop.
    for (size_t at = csv.out.find('\n') + 1; at < csv.out.size(); at = csv.out.find('\n', at) + 1) {
        ++rows;
        // Skips two commas, those after position and digit, to reach the count; stoll then stops
        // at the comma behind it.
        const size_t count = csv.out.find(',', csv.out.find(',', at) + 1) + 1;
        counted += std::stoll(csv.out.substr(count));
    }
    // Five positions times ten digits: a digit that never came still has its row.
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(counted, 5 * 3); // three draws at each of five positions

    const ToolRun text = runTool("draw-stats", {fixture("draws-59.txt")});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    for (const char* part : {"8 期开奖；次数取最近 8 期（窗口 100）", "万位", "个位", "\n  遗漏 ",
                             "\n  最大 ", "\n  机会 ", "\n  次数 ", "结论：与随机一致", "0.9^遗漏"}) {
        EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
    }
}

TEST(DrawStatsTool, RefusesABadHistoryAsPlanBacktestDoes) {
    testsupport::TempDir directory;
    const auto file = [&](const char* name, const std::string& content) {
        const std::string path = directory.file(name);
        testsupport::writeFile(path, content);
        return path;
    };
    // Each history fails in its own way: a row one field short after a good one, a blank line, a
    // result of four digits, a row without a result, an issue number out of range, no content, a
    // header or an empty list alone, and a file that does not exist.
    const std::string histories[] = {
        file("short-line.txt", "20170204|+|053|+|t|+|06738|+|100\r\n20170204|+|052|+|t|+|1234\r\n"),
        file("blank-line.txt", "20170204|+|053|+|t|+|06738|+|100\n\n"),
        file("bad-row.csv", "issue,result\n20170204052,12345\n20170204053,4444\n"),
        file("no-result.json", R"({"data":[{"expect":"20170204053"}]})"),
        file("bad-issue.csv", "issue,result\n20170204121,12345\n"), // beyond the day's 120
        file("empty.txt", ""),
        file("header-only.csv", "issue,result\n"),
        file("no-rows.json", R"({"data":[]})"),
        fixture("missing.txt"),
    };
    for (const std::string& history : histories) {
        const ToolRun stats = runTool("draw-stats", {history});
        // The plan stays the same throughout, so only the history differs from case to case.
        const ToolRun backtest = runTool("plan-backtest", {"--plan", "后一大小", history});
        EXPECT_EQ(stats.exitStatus, 2) << history;
        EXPECT_EQ(stats.out, "") << history;
        EXPECT_EQ(backtest.exitStatus, 2) << history;
        const std::string statsPrefix = "draw-stats：";
        const std::string backtestPrefix = "plan-backtest：";
        // The prefixes must be there before they are cut off below, or the rest of the two
        // messages could not be compared.
        ASSERT_TRUE(stats.err.starts_with(statsPrefix)) << stats.err;
        ASSERT_TRUE(backtest.err.starts_with(backtestPrefix)) << backtest.err;
        EXPECT_EQ(stats.err.substr(statsPrefix.size()), backtest.err.substr(backtestPrefix.size()))
            << history;
    }
}

TEST(DrawStatsTool, RefusesBadOptionsAndAHistoryWithoutDraws) {
    testsupport::TempDir directory;
    const std::string noDraws = directory.file("no-draws.txt");
    // Both rows have all five fields, but one result is empty and the other has four digits. They
    // are therefore read as rows that hold no draw, unlike the short line in the test above, which
    // is refused for its form.
    testsupport::writeFile(noDraws, "20170204|+|053|+|t|+||+|100\r\n20170204|+|052|+|t|+|1234|+|100\r\n");
    const std::string good = fixture("draws-59.txt");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each message is looked for anywhere in standard error, so an entry need not give the program
    // name or the closing hint. The window 0 and the 1000 issues a day lie just outside their
    // ranges, and --version=1 is refused whole because that option takes no value.
    const Case cases[] = {
        {{noDraws}, "draw-stats：没有开奖记录\n"},
        {{"--window", "0", good}, "--window 的取值应为 1 到 2147483647 之间的期数：0"},
        {{"--window", "x", good}, "--window 的取值应为 1 到 2147483647 之间的期数：x"},
        {{"--format", "xml", good}, "--format 的取值应为 text、csv 或 json：xml"},
        {{"--issues-per-day", "1000", good}, "--issues-per-day 的取值应为 1 到 999 之间的每天期数：1000"},
        {{"--bogus", good}, "draw-stats：无法识别的选项：--bogus\n（draw-stats --help 显示用法）\n"},
        {{"--window"}, "选项 --window 缺少取值"},
        {{"--version=1"}, "无法识别的选项：--version=1"},
        {{good, good}, "只能读一个文件，多给了：" + good},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool("draw-stats", c.arguments);
        EXPECT_EQ(run.exitStatus, 2) << label(c.arguments);
        EXPECT_EQ(run.out, "") << label(c.arguments);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << label(c.arguments) << "\n" << run.err;
    }
    const ToolRun help = runTool("draw-stats", {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.out.starts_with("用法：draw-stats [--window W] [--format text|csv|json]")) << help.out;
    const ToolRun version = runTool("draw-stats", {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(version.out.starts_with("draw-stats ")) << version.out;
}

// Both history tools read what the import reads at most (256 MiB), from a file, standard input or a
// pipe, and refuse more with exit status 2: an input without end stops at the limit.
TEST(HistoryTools, RefuseInputBeyondTheImportsLimit) {
    testsupport::TempDir directory;
    const std::string sparse = directory.file("sparse.txt"); // larger than the limit, and nothing written
    testsupport::writeFile(sparse, "");
    // 256 shifted by 20 bits is 268435456 bytes, so one more is the smallest size beyond the
    // limit. truncate lengthens the empty file with bytes that read as zero.
    ASSERT_EQ(::truncate(sparse.c_str(), (off_t{256} << 20) + 1), 0);
    struct Case {
        std::string tool;
        std::vector<std::string> arguments;
        std::string input; // standard input
        std::string message;
    };
    // Where a file is named, standard input is /dev/null, so a tool reading the wrong source would
    // find it empty and give another message. /dev/zero has no size to ask for beforehand, so the
    // limit has to be kept during the reading itself.
    const Case cases[] = {
        {"draw-stats", {"/dev/zero"}, "/dev/null", "draw-stats：/dev/zero：文件超过 256 MiB\n"},
        {"draw-stats", {}, "/dev/zero", "draw-stats：标准输入：文件超过 256 MiB\n"},
        {"draw-stats", {sparse}, "/dev/null", "draw-stats：" + sparse + "：文件超过 256 MiB\n"},
        {"plan-backtest",
         {"--plan", "后一大小", "/dev/zero"},
         "/dev/null",
         "plan-backtest：/dev/zero：文件超过 256 MiB\n"},
        {"plan-backtest",
         {"--summary", "--all", "-"},
         "/dev/zero",
         "plan-backtest：标准输入：文件超过 256 MiB\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.tool, c.arguments, c.input);
        EXPECT_EQ(run.exitStatus, 2) << c.tool << " " << label(c.arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message);
    }

    // A pipe that never ends.
    const std::string err = directory.file("err");
    // sh takes the first argument after the script as $0, so the program's path needs no quoting
    // of its own. The pipeline's status is that of its last command, draw-stats. Each row is well
    // formed, so only the limit can end the run with a refusal.
    testsupport::ChildProcess piped(
        "/bin/sh",
        {"-c", "yes '20170204|+|053|+|t|+|06738|+|100' | \"$0\"", testsupport::programPath("draw-stats")}, {},
        directory.path().string(), {.errPath = err});
    EXPECT_EQ(piped.waitFor(std::chrono::seconds(60)), 2);
    EXPECT_EQ(testsupport::readFile(err), "draw-stats：标准输入：文件超过 256 MiB\n");
}

// A file cut short while a tool reads it ends the tool with a message or with its figures, whichever
// the moment gives, and never with a signal (the file is read, not mapped).
TEST(HistoryTools, AFileTruncatedWhileReadIsNoSignal) {
    testsupport::TempDir directory;
    const std::string line = "20170204|+|053|+|2017-02-04 18:30:00|+|06738|+|100\r\n";
    std::string history;
    // A line is 52 bytes, so the file comes to 26000000, well under the limit but long enough for
    // the cut to fall within the reading.
    for (int i = 0; i < 500'000; ++i) {
        history += line;
    }
    const std::string path = directory.file("history.txt");
    const std::string err = directory.file("err");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{path}, std::vector<std::string>{"--plan", "后一大小", path}}) {
        // Written anew for each tool, because the pass before left the file cut short.
        testsupport::writeFile(path, history);
        const std::string tool = arguments.size() == 1 ? "draw-stats" : "plan-backtest";
        testsupport::ChildProcess reading(testsupport::programPath(tool), arguments, {},
                                          directory.path().string(), {.errPath = err});
        // Half the file is exactly 250000 lines, so the 7 bytes more leave the start of another,
        // 2017020. A tool that meets this end finds a broken row and refuses it; one that had
        // already read everything gives its figures.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(history.size() / 2 + 7)), 0);
        const std::optional<int> status = reading.waitFor(std::chrono::seconds(60));
        // The status is optional, and an empty one equals neither 0 nor 2, so a tool that has not
        // finished in time fails here too.
        ASSERT_TRUE(status == 0 || status == 2) << tool << " ended by a signal or not at all";
        if (status == 2) {
            EXPECT_TRUE(testsupport::readFile(err).starts_with(tool + "：")) << testsupport::readFile(err);
        }
    }
}

} // namespace
