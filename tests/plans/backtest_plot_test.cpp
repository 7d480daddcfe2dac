// The plot parses as XML and draws, for each plan, its hit rate, the rate of chance and the band.
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "tools/plan-backtest/backtest.h"
#include "tools/plan-backtest/plot.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace backtest {
namespace {

// What the tests need from a plot: how many paths carry each class, the text of its labels, and
// its size as written in the attributes.
struct SvgCounts {
    // Looking up a class that was not drawn with [] adds it with a count of 0, which is why the
    // tests hold their counts in a non-const variable.
    std::map<QString, int> pathsByClass;
    std::vector<QString> texts;
    QString width;
    QString height;
};

// Reads the whole document; a parse error fails the test.
SvgCounts readSvg(const std::string& svg) {
    SvgCounts counts;
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    // A parse error also ends this loop, so malformed XML cannot keep it running; the check after
    // the loop tells an error from a normal end.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (reader.name() == QStringLiteral("svg")) {
            counts.width = reader.attributes().value(QStringLiteral("width")).toString();
            counts.height = reader.attributes().value(QStringLiteral("height")).toString();
        } else if (reader.name() == QStringLiteral("path")) {
            ++counts.pathsByClass[reader.attributes().value(QStringLiteral("class")).toString()];
        } else if (reader.name() == QStringLiteral("text")) {
            // Moves the reader on to the closing tag. Text inside nested elements is joined in;
            // without IncludeChildElements a nested element would raise a reader error.
            counts.texts.push_back(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return counts;
}

// A label may be just part of a longer text element, so this looks for a substring.
bool holdsText(const SvgCounts& counts, const char* text) {
    const QString wanted = QString::fromUtf8(text);
    return std::any_of(counts.texts.begin(), counts.texts.end(),
                       [&](const QString& shown) { return shown.contains(wanted); });
}

TEST(BacktestPlot, OnePathPerPlanWithTheRateOfChanceAndItsBand) {
    Options options;
    options.report.summary = true;
    options.report.plotPath = "plot.svg";
    // The first entry holds two plan names separated by a space, so these two strings make the
    // three plans expected below.
    options.report.planNames = {"后一大小 五星独胆", "前三复式5*5*5注"};
    const std::string history = testsupport::readFile(testsupport::sourcePath("data/sample-draws.txt"));
    const auto summarised = runSummary(options, history);
    ASSERT_TRUE(summarised) << summarised.error();
    const Summary& summary = *summarised;
    ASSERT_EQ(summary.plans.size(), 3u);
    EXPECT_FALSE(summary.plans[0].outcomes().empty()); // kept for the plot

    SvgCounts counts = readSvg(plotSvg(summary));
    EXPECT_EQ(counts.width, QStringLiteral("800"));
    EXPECT_EQ(counts.height, QStringLiteral("500"));
    EXPECT_EQ(counts.pathsByClass[QStringLiteral("hit-rate")], 3);
    EXPECT_EQ(counts.pathsByClass[QStringLiteral("expected")], 3);
    EXPECT_EQ(counts.pathsByClass[QStringLiteral("band")], 3);
    for (const char* label : {"后一大小", "五星独胆", "前三复式5*5*5注", "实际中奖率", "随机开奖的理论中奖率",
                              "95% 区间", "已结算的计划期数", "与随机一致"}) {
        EXPECT_TRUE(holdsText(counts, label)) << label;
    }
}

TEST(BacktestPlot, APlanWithoutSettledRowsSaysSoAndNamesStayText) {
    Summary summary;
    // The name is full of characters that XML reserves. Written unescaped, its < would break the
    // parse; escaped, the reader turns it back into the original name, which is what the test
    // looks for.
    summary.plans.emplace_back("<&\"名\">", 3, true);
    SvgCounts counts = readSvg(plotSvg(summary));
    EXPECT_TRUE(holdsText(counts, "<&\"名\">"));
    EXPECT_TRUE(holdsText(counts, "没有已结算的期"));
    // With no settled rows there is no rate to draw, so the notice stands without a hit-rate path.
    EXPECT_EQ(counts.pathsByClass[QStringLiteral("hit-rate")], 0);
}

} // namespace
} // namespace backtest
