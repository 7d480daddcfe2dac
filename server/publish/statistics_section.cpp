/*
 * Turns one set of draw statistics into the HTML fragment that the panel shows. statisticsSection
 * joins the omission table, the runs, the tests and the verdict, each built by its own helper from
 * the same figures, with no state kept between calls. The helpers only format, round and choose
 * shades; the chances and test values arrive ready. The class names they write must match the
 * selectors of the style sheet, which statisticsStyle hands out separately.
 */
#include "server/publish/statistics_section.h"

#include "draws/significance.h"

#include <cstdio>

namespace server {
namespace {

// Sizes and colours are the page's variables (panel_page.cpp), so the section follows the page's
// screens and schemes.
constexpr const char* kStyle = R"css(
table.stats td,table.stats th{padding:0;font-size:var(--small);line-height:calc(var(--small) + 5px)}
table.stats th.pos{background:var(--red);color:#fff;text-align:left;padding-left:4px}
table.stats td.c1{background:var(--shade1)}
table.stats td.c2{background:var(--shade2)}
table.stats tr.chance td{color:var(--faint)}
table.stats td.c3,table.stats tr.chance td.c3{background:var(--red);color:#fff;font-weight:bold}
p.note{font-size:var(--small);color:var(--muted);margin:4px 0}
p.verdict{font-weight:bold;margin:6px 0}
p.verdict.departs{color:var(--big)}
)css";

// The shading of an omission's chance: none from 20 % up, then three steps down to below 1 %.
const char* shadeOf(double chance) {
    // Tested from the rarest band up, so the first match decides: 0.03 gets c2, and exactly 0.2
    // gets no shade. By the formula in the table's note, 0.9 to the power of the omission, shading
    // starts at 16 draws missed (18.5 %), deepens at 29 (4.7 %) and is darkest from 44 (0.97 %).
    // Each text starts with a space because it is put straight after the tag's name.
    return chance < 0.01   ? " class=\"c3\""
           : chance < 0.05 ? " class=\"c2\""
           : chance < 0.2  ? " class=\"c1\""
                           : "";
}

// A chance in percent as a narrow cell shows it, without the sign: 73, 9.8, <1.
std::string cellPercent(double chance) {
    const double percent = 100 * chance;
    // The less-than sign is escaped here because the callers put this text into the markup as it
    // is.
    if (percent < 1) {
        return "&lt;1";
    }
    char text[16];
    // One decimal is kept only below ten: 0.734 gives 73 and 0.0985 gives 9.8.
    std::snprintf(text, sizeof text, percent >= 10 ? "%.0f" : "%.1f", percent);
    return text;
}

// The format must hold exactly one conversion for a double, as the literals passed by testTable
// do. The buffer cuts a result off after 31 characters.
std::string fixed(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Builds four rows side by side in one pass over the digits, so that a digit's omission, chance,
// record and count stand in the same column. The rows are left open during the loop and closed
// where they are joined.
std::string omissionRows(const draws::PositionStatistics& at) {
    const std::string position = std::string(at.name) + "位 ";
    std::string omission = "<tr class=\"omission\"><th>遗漏</th>";
    std::string chance = "<tr class=\"chance\"><th>机会%</th>";
    std::string record = "<tr><th>最大</th>";
    std::string count = "<tr><th>次数</th>";
    for (size_t digit = 0; digit < draws::kDigits; ++digit) {
        const double p = at.omissionChance[digit];
        omission += "<td" + std::string(shadeOf(p)) + " title=\"" + position + std::to_string(digit) +
                    "：遗漏 " + std::to_string(at.omission[digit]) + " 期，随机开奖的机会 " +
                    draws::percentText(p) + "\">" + std::to_string(at.omission[digit]) + "</td>";
        chance += "<td" + std::string(shadeOf(p)) + ">" + cellPercent(p) + "</td>";
        record += "<td>" + std::to_string(at.maxOmission[digit]) + "</td>";
        count += "<td>" + std::to_string(at.counts[digit]) + "</td>";
    }
    // The span of 11 covers the label column and one column for each digit, so it has to change
    // together with kDigits.
    return "<tr><th class=\"pos\" colspan=\"11\">" + std::string(at.name) + "位</th></tr>" + omission +
           "</tr>" + chance + "</tr>" + record + "</tr>" + count + "</tr>";
}

std::string omissionTable(const draws::DrawStatistics& statistics) {
    std::string html = "<h2>遗漏与冷热（共" + std::to_string(statistics.draws) +
                       "期）</h2><div class=\"wide\"><table class=\"stats\"><tr><th></th>";
    for (size_t digit = 0; digit < draws::kDigits; ++digit) {
        html += "<th>" + std::to_string(digit) + "</th>";
    }
    html += "</tr>";
    for (const draws::PositionStatistics& at : statistics.positions) {
        html += omissionRows(at);
    }
    // Two different totals appear in this table: the heading counts the whole history, while the
    // row of counts covers only the newest windowDraws draws, which is why the note names that
    // number.
    return html +
           "</table></div><p class=\"note\">遗漏：多少期没开出这个号；机会：随机开奖时遗漏这么长或更长的机会"
           "（0.9<sup>遗漏</sup>），底色越深越少见；最大：遗漏的历史最长；次数：最近" +
           std::to_string(statistics.windowDraws) +
           "期开出的次数。随机开奖时 50 格里平均约有 5 格的机会在 10% 以下，单看一格说明不了什么。</p>";
}

std::string runCells(const draws::DrawRun& run) {
    // A missing run still gives two cells; without them the odd-even columns would slide left
    // under the wrong headings.
    if (run.length == 0) {
        return "<td></td><td></td>";
    }
    return "<td>" + std::string(run.side) + " " + std::to_string(run.length) + " 期</td><td>" +
           draws::percentText(run.chance) + "</td>";
}

// The exponent in the note is one less than the length because a run's first draw only fixes its
// side: five in a row have a chance of 0.5 to the fourth, 6.25 %.
std::string runTable(const draws::DrawStatistics& statistics) {
    std::string html =
        "<h2>长龙</h2><div class=\"wide\"><table class=\"runs\"><tr><th>位</th><th>大小</th><th>机会</th>"
        "<th>单双</th><th>机会</th></tr>";
    for (const draws::PositionStatistics& at : statistics.positions) {
        html += "<tr><td>" + std::string(at.name) + "</td>" + runCells(at.bigSmallRun) +
                runCells(at.oddEvenRun) + "</tr>";
    }
    return html + "</table></div><p "
                  "class=\"note\">机会：随机开奖时连出这么多期或更多的机会（0.5<sup>期数−1</sup>）。"
                  "</p>";
}

// Ten digit counts that must add up to the window leave nine free, hence the degrees of freedom in
// the heading. The plain p value is shown for comparison; verdictLine names positions by the
// adjusted one.
std::string testTable(const draws::DrawStatistics& statistics) {
    std::string html = "<h2>冷热检验（χ²，自由度 9）</h2><div class=\"wide\"><table "
                       "class=\"tests\"><tr><th>位</th><th>χ²</th>"
                       "<th>p 值</th><th>Holm 校正</th></tr>";
    for (const draws::PositionStatistics& at : statistics.positions) {
        html += "<tr><td>" + std::string(at.name) + "</td><td>" + fixed(at.chi2, "%.2f") + "</td><td>" +
                fixed(at.p, "%.3f") + "</td><td>" + fixed(at.pHolm, "%.3f") + "</td></tr>";
    }
    return html + "</table></div>";
}

std::string verdictLine(const draws::DrawStatistics& statistics) {
    const std::string window = "最近" + std::to_string(statistics.windowDraws) + "期";
    // The two branches rest on different fields. The second lists positions by pHolm, so
    // consistentWithChance has to be false exactly when some pHolm is below kSignificanceLevel, or
    // the sentence would name no position. The 5 % in both texts is written out and must follow
    // that constant.
    if (statistics.consistentWithChance) {
        return "<p class=\"verdict\">结论：" + std::string(statistics.verdict()) +
               "——五个位置一起检验（Holm 校正，5% "
               "水平），" +
               window + "各位号码的多少都在随机开奖的正常范围内。</p>";
    }
    std::string positions;
    for (const draws::PositionStatistics& at : statistics.positions) {
        positions += at.pHolm < draws::kSignificanceLevel ? std::string(at.name) + "位" : "";
    }
    return "<p class=\"verdict departs\">结论：" + std::string(statistics.verdict()) +
           "——五个位置一起检验（Holm "
           "校正）后，" +
           positions + window + "号码的多少随机开奖出现的机会不到 5%。</p>";
}

} // namespace

std::string statisticsSection(const draws::DrawStatistics& statistics) {
    // Answered before the tables are built, as without draws they would show figures that mean
    // nothing.
    if (statistics.draws == 0) {
        return "<h2>遗漏与冷热</h2><p class=\"note\">尚无开奖。</p>";
    }
    return omissionTable(statistics) + runTable(statistics) + testTable(statistics) + verdictLine(statistics);
}

// The text is static: the pointer stays valid for the whole run and must not be freed.
const char* statisticsStyle() {
    return kStyle;
}

} // namespace server
