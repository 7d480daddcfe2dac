#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "text/split.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using testsupport::readFile;
using testsupport::sourcePath;
using testsupport::TempDir;
using testsupport::ToolRun;
using testsupport::writeFile;

// Runs the real plan-backtest with standard input from a file and both outputs captured.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& inputPath = "/dev/null") {
    return testsupport::runTool("plan-backtest", arguments, inputPath);
}

std::string fixture(const std::string& name) {
    return sourcePath("tests/plans/fixtures/" + name);
}

TEST(PlanBacktest, PrintsThePlanTextOfAHistoryFile) {
    // Worked out by hand from the seeds (MD5 of the name, sequence + seedBase) and the generator:
    // ten draws across a day's end, one with seedBase 0 and one with a four-digit result, both skipped.
    const ToolRun run = runTool({"--plan", "后一大小", fixture("backtest-small.txt")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, readFile(fixture("backtest-small.expected")));
    EXPECT_EQ(run.err, "");
}

TEST(PlanBacktest, ReadsStandardInputWithKeyAndWindow) {
    // LF line ends without a final one; the key prefixes every line and moves every seed.
    const ToolRun run =
        runTool({"--plan=后二单式3注", "--key", "计划", "--window", "2"}, fixture("backtest-key.txt"));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, readFile(fixture("backtest-key.expected")));
}

TEST(PlanBacktest, ReadsSeedBasesByTheTextToIntegerRule) {
    // Full-width digits and a sign read as the plain digits do.
    std::string history = readFile(fixture("backtest-small.txt"));
    for (const auto& [plain, written] :
         {std::pair{"|+|9000\r\n", "|+|９０００\r\n"}, {"|+|1000\r\n", "|+|+1000\r\n"}}) {
        const size_t at = history.find(plain);
        ASSERT_NE(at, std::string::npos);
        history.replace(at, std::string(plain).size(), written);
    }
    TempDir directory;
    writeFile(directory.file("history.txt"), history);
    const ToolRun run = runTool({"--plan", "后一大小", directory.file("history.txt")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, readFile(fixture("backtest-small.expected")));
}

// The same draws as a draw table, as CSV (oldest first, without some seedBases) and as feed JSON
// (without seedBases but one): the same plan text, at the lottery's 59 issues a day and at 120.
TEST(PlanBacktest, ReadsTheThreeFormsOfDrawsAlike) {
    const std::string table = sourcePath("tests/draws/fixtures/draws-59.txt");
    for (const char* issuesPerDay : {"59", "120"}) {
        const ToolRun fromTable =
            runTool({"--plan", "五星独胆", "--window", "5", "--issues-per-day", issuesPerDay, table});
        ASSERT_EQ(fromTable.exitStatus, 0) << fromTable.err;
        for (const char* other : {"draws-59.csv", "draws-59.json"}) {
            const ToolRun run =
                runTool({"--plan", "五星独胆", "--window", "5", "--issues-per-day", issuesPerDay},
                        sourcePath(std::string("tests/draws/fixtures/") + other));
            EXPECT_EQ(run.exitStatus, 0) << other << ": " << run.err;
            EXPECT_EQ(run.out, fromTable.out) << other << " at " << issuesPerDay;
        }
    }
}

// A draw table saved with a byte-order mark (as Windows editors save UTF-8) reads as the same table:
// the mark is not part of the newest draw's issue, whose row would else start at 000.
TEST(PlanBacktest, ADrawTableMayStartWithAByteOrderMark) {
    TempDir directory;
    const std::string line = "20170205|+|007|+|2017-02-05 00:35:00|+|00007|+|9000\r\n";
    writeFile(directory.file("plain.txt"), line);
    writeFile(directory.file("marked.txt"), "\xEF\xBB\xBF" + line);
    const ToolRun plain = runTool({"--plan", "后一大小", directory.file("plain.txt")});
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    ASSERT_EQ(plain.out.rfind("007→009期 后一大小", 0), 0u) << plain.out;
    const ToolRun marked = runTool({"--plan", "后一大小", directory.file("marked.txt")});
    EXPECT_EQ(marked.exitStatus, 0) << marked.err;
    EXPECT_EQ(marked.out, plain.out);
}

TEST(PlanBacktest, TheDaysIssueCountEndsTheDay) {
    // After 057 a window of 5 reaches round to 001 on a day of 59 issues, to 061 on one of 120.
    const std::string table = sourcePath("tests/draws/fixtures/draws-59.txt");
    const ToolRun fiftyNine =
        runTool({"--plan", "五星独胆", "--window", "5", "--issues-per-day", "59", table});
    EXPECT_NE(fiftyNine.out.find("057→001期 五星独胆"), std::string::npos) << fiftyNine.out;
    const ToolRun standard = runTool({"--plan", "五星独胆", "--window", "5", table});
    EXPECT_NE(standard.out.find("057→061期 五星独胆"), std::string::npos) << standard.out;
}

// An empty history is refused as draw-stats refuses it, whatever its form and whatever is asked.
TEST(PlanBacktest, AnEmptyHistoryIsRefused) {
    TempDir directory;
    const std::string csv = directory.file("header-only.csv");
    writeFile(csv, "issue,result\n");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--plan", "后一大小", "-"}, {"--summary", "--all", "-"}, {"--plan", "后一大小", csv}}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitStatus, 2) << arguments.back();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "plan-backtest：没有开奖记录\n");
    }
}

TEST(PlanBacktest, SummaryOfASmallHistoryWorkedOutByHand) {
    // 后一大小 hits one result in two, so a row of n issues hits by chance with 1 - 1/2^n. The settled
    // rows of the fixture: 118→120 hit, 120→001 hit (two issues: the day ends at 120), 002→004 hit and
    // 005→007 miss; 008→010 is open. Σp = 7/8 + 3/4 + 7/8 + 7/8 = 3.375, over 4 rows 84.375 %;
    // Σp(1 - p) = 33/64; z = (3 - 3.375) / √(33/64) = -3/√33 = -0.5222; p-value erfc(0.5222/√2) = 0.6015.
    const ToolRun csv =
        runTool({"--summary", "--plan", "后一大小", "--format", "csv", fixture("backtest-small.txt")});
    EXPECT_EQ(csv.exitStatus, 0) << csv.err;
    // A plan compared alone keeps its own p-value.
    EXPECT_EQ(csv.out, "plan,window,rows,hits,hit_rate,expected_rate,z,p_value,p_holm,verdict\n"
                       "后一大小,3,4,3,0.750000,0.843750,-0.5222,0.601508,0.601508,与随机一致\n");

    const ToolRun text = runTool({"--summary", "--plan=后一大小", fixture("backtest-small.txt")});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_NE(
        text.out.find(
            "\n后一大小       3       4       3    75.00%    84.38%   -0.52   0.6015   0.6015  与随机一致\n"),
        std::string::npos)
        << text.out;

    const ToolRun json =
        runTool({"--summary", "--plan", "后一大小", "--format", "json", fixture("backtest-small.txt")});
    const auto document = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << json.out;
    EXPECT_EQ(document["draws"], 10);
    const auto& plan = document["plans"][0];
    EXPECT_EQ(plan["plan"], "后一大小");
    EXPECT_EQ(plan["rows"], 4);
    EXPECT_EQ(plan["hits"], 3);
    EXPECT_DOUBLE_EQ(plan["expectedRate"].get<double>(), 0.84375);
    EXPECT_NEAR(plan["z"].get<double>(), -3 / std::sqrt(33.0), 1e-12);
    EXPECT_NEAR(plan["pValue"].get<double>(), 0.6015081344405899, 1e-12);
    EXPECT_EQ(plan["pHolm"], plan["pValue"]);
    EXPECT_EQ(plan["verdict"], "与随机一致");
}

TEST(PlanBacktest, TheVerdictOfSeveralPlansAccountsForHowManyWereCompared) {
    // Over the sample draws 后三组六复式 alone comes out at p = 0.0105, what one plan in nine does by
    // chance among eleven; adjusted (Holm) it is 11 · 0.0105, and no plan beats chance.
    const std::string sample = sourcePath("data/sample-draws.txt");
    const ToolRun alone = runTool({"--summary", "--plan", "后三组六复式", "--format", "csv", sample});
    ASSERT_EQ(alone.exitStatus, 0) << alone.err;
    EXPECT_NE(alone.out.find(",0.010540,0.010540,高于随机\n"), std::string::npos) << alone.out;

    const ToolRun csv = runTool({"--summary", "--all", "--format", "csv", sample});
    ASSERT_EQ(csv.exitStatus, 0) << csv.err;
    EXPECT_EQ(csv.out.find("高于随机"), std::string::npos) << csv.out;
    EXPECT_EQ(csv.out.rfind("plan,window,rows,hits,hit_rate,expected_rate,z,p_value,p_holm,verdict\n", 0),
              0u);
    EXPECT_NE(csv.out.find("\n后三组六复式,3,122,99,0.811475,0.706031,2.5576,0.010540,0.115945,与随机一致\n"),
              std::string::npos)
        << csv.out;

    const ToolRun text = runTool({"--summary", "--all", sample});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out.find("高于随机\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("   p 值   Holm p  结论\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("0.0105   0.1159  与随机一致\n"), std::string::npos) << text.out;

    const ToolRun json = runTool({"--summary", "--all", "--format", "json", sample});
    const auto document = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_TRUE(document.is_object()) << json.out;
    ASSERT_EQ(document["plans"].size(), 11u);
    for (const auto& plan : document["plans"]) {
        EXPECT_GE(plan["pHolm"].get<double>(), plan["pValue"].get<double>()) << plan["plan"];
        EXPECT_NE(plan["verdict"], "高于随机") << plan["plan"];
    }
}

TEST(PlanBacktest, SummaryOfTheStandardSetAndOfSeveralPlans) {
    const char* const standard[] = {"五星独胆",     "前中后组三复式", "五星和值单双",   "五星和值大小",
                                    "后一单双",     "后一大小",       "后一五码",       "后三组六复式",
                                    "后三组三复式", "后二单式50注",   "前三复式5*5*5注"};
    const ToolRun all =
        runTool({"--summary", "--all", "--format", "csv", sourcePath("data/sample-draws.txt")});
    EXPECT_EQ(all.exitStatus, 0) << all.err;
    std::vector<std::string> lines = text::splitText(all.out, "\n");
    ASSERT_EQ(lines.size(), 12u) << all.out;
    for (size_t i = 0; i < std::size(standard); ++i) {
        EXPECT_EQ(lines[i + 1].rfind(std::string(standard[i]) + ",3,", 0), 0u) << lines[i + 1];
    }
    const ToolRun help = runTool({"--help"});
    for (const char* name : standard) {
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
    }

    // Names split at spaces, each plan once; with a window of one every row covers one issue, so the
    // expected rate is the chance of one issue: 1/2 and 1 - 0.9^5.
    const ToolRun some = runTool({"--summary", "--plan", "后一大小 五星独胆", "--plan", "后一大小",
                                  "--window", "1", "--format", "csv", sourcePath("data/sample-draws.txt")});
    EXPECT_EQ(some.exitStatus, 0) << some.err;
    lines = text::splitText(some.out, "\n");
    ASSERT_EQ(lines.size(), 3u) << some.out;
    EXPECT_EQ(text::splitText(lines[1], ",")[5], "0.500000") << lines[1];
    EXPECT_EQ(text::splitText(lines[2], ",")[5], "0.409510") << lines[2];
}

TEST(PlanBacktest, PlotIsWrittenBesideThePlanTextOrTheSummary) {
    TempDir directory;
    const std::string plot = directory.file("plot.svg");
    const ToolRun run = runTool({"--plan", "后一大小", "--plot", plot, fixture("backtest-small.txt")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, readFile(fixture("backtest-small.expected")));
    EXPECT_EQ(readFile(plot).rfind("<?xml", 0), 0u);

    const ToolRun summary = runTool({"--summary", "--all", "--plot=" + plot, fixture("backtest-small.txt")});
    EXPECT_EQ(summary.exitStatus, 0) << summary.err;
    EXPECT_NE(readFile(plot).find("前三复式5*5*5注"), std::string::npos);
}

TEST(PlanBacktest, FailsWithStatus2AndNothingOnStandardOutput) {
    TempDir directory;
    const std::string badLine = directory.file("bad-line.txt");
    writeFile(badLine, "20170204|+|053|+|t|+|06738|+|100\r\n"
                       "20170204|+|052|+|t|+|06738\r\n"
                       "20170204|+|051|+|t|+|06738|+|100\r\n");
    const std::string blankLine = directory.file("blank-line.txt");
    writeFile(blankLine, "20170204|+|053|+|t|+|06738|+|100\n\n20170204|+|051|+|t|+|06738|+|100\n");
    const std::string good = fixture("backtest-small.txt");
    const std::string csvBadRow = directory.file("bad-row.csv");
    writeFile(csvBadRow, "issue,result\n20190709001,12345\n20190709002,4444\n");
    const std::string jsonMissingField = directory.file("missing-field.json");
    writeFile(jsonMissingField, R"({"data":[{"expect":"20190709001"}]})");

    struct Case {
        std::vector<std::string> arguments;
        std::string message; // part of what standard error must say
    };
    const Case cases[] = {
        {{"--plan", "后一大小", badLine}, "第 2 行：应有 5 个"},
        {{"--plan", "后一大小", blankLine}, "第 2 行：应有 5 个"},
        {{"--plan", "中三组六复式", good}, "未知或不接受的计划名：中三组六复式"},
        {{"--plan", "前六大小", good}, "未知或不接受的计划名：前六大小"},
        {{"--plan", "后二单式101注", good}, "未知或不接受的计划名：后二单式101注"},
        {{"--plan", "后一大小 后一单双", good}, "显示的计划须是一个计划名"},
        {{"--plan", "后一大小", directory.file("missing.txt")},
         "missing.txt：无法读取：No such file or directory"},
        {{"--plan", "后一大小", directory.path().string()}, "：无法读取：Is a directory"},
        {{"--plan", "后一大小", "--window", "0", good}, "--window 的取值应为"},
        {{"--plan", "后一大小", "--window", "3x", good}, "--window 的取值应为"},
        {{"--plan", "后一大小", "--window", "121", good},
         "--window 的取值应为 1 到 120 之间的期数（每天的期数）：121"},
        {{"--plan", "后一大小", "--window", "60", "--issues-per-day", "59", good}, "1 到 59 之间"},
        {{"--plan", "后一大小", "--issues-per-day", "0", good},
         "--issues-per-day 的取值应为 1 到 999 之间的每天期数：0"},
        {{"--plan", "后一大小", "--issues-per-day", "1000", good}, "--issues-per-day"},
        {{"--plan", "后一大小", csvBadRow}, "第 3 行：result '4444' 不是 5 位数字"},
        {{"--plan", "后一大小", jsonMissingField}, "data[0]：缺少 opencode"},
        {{"--plan", "后一大小", "--bogus", good}, "无法识别的选项：--bogus"},
        {{"--plan"}, "选项 --plan 缺少取值"},
        {{good}, "需要 --plan NAME（或 --summary --all）"},
        {{"--plan", "后一大小", good, good}, "只能读一个文件，多给了：" + good},
        {{"--summary", good}, "需要 --plan NAME"},
        {{"--plan", "后一大小", "--all", good}, "--all 只能与 --summary 一起给出"},
        {{"--plan", "后一大小", "--format", "csv", good}, "--format 只能与 --summary 一起给出"},
        {{"--summary", "--all", "--format", "xml", good}, "--format 的取值应为 text、csv 或 json：xml"},
        {{"--summary", "--plan", "后一大小", "--plan", "中三组六复式", good}, "未知或不接受的计划名"},
        {{"--summary", "--all", "--plot", "", good}, "--plot 的取值应为 文件名："},
        {{"--summary", "--all", "--plot", directory.file("no/such/dir.svg"), good}, "无法写入"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.arguments);
        std::string label;
        for (const std::string& argument : c.arguments) {
            label += argument + " ";
        }
        EXPECT_EQ(run.exitStatus, 2) << label;
        EXPECT_EQ(run.out, "") << label;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << label << "\n" << run.err;
    }
}

TEST(PlanBacktest, HelpPrintsTheUsageAndVersionTheVersion) {
    const ToolRun run = runTool({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(
        run.out.starts_with("用法：plan-backtest --plan NAME [--window N] [--issues-per-day N] [--key TEXT]"))
        << run.out;
    const ToolRun version = runTool({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(version.out.starts_with("plan-backtest ")) << version.out;
}

} // namespace
