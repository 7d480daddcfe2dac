/*
 * Renders counted draw statistics as a table for a person, as CSV or as one line of JSON.
 * statisticsReport picks the form, and each form walks the positions in their stored order and
 * reads figures that were worked out beforehand, so nothing is recomputed here. The text form is
 * laid out in fixed display columns, while CSV rounds to six decimals and JSON carries the numbers
 * as they are.
 */
#include "draws/draw_statistics.h"
#include "draws/significance.h"
#include "text/utf8.h"
#include "tools/draw-stats/draw_stats.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace drawstats {
namespace {

using Json = nlohmann::ordered_json;

// The 50 omissions are ten digits at each of five positions, and a tenth of them is the 5 in the
// note. By the formulas, an omission of 22 draws is the first at or below 10% (0.9^22 is about
// 0.098), and a run of 5 has a chance of 0.5^4 = 0.0625.
constexpr const char* kChanceNote =
    "机会：随机开奖让一个数字缺席这么久或更久（0.9^遗漏），或给出这么长或更长的长龙\n"
    "（0.5^(长龙-1)）的频率。50 个遗漏之中，任何时候单凭机会就约有 5 个在 10% 或以下：\n"
    "众多数字中一个看似罕见的，说明不了什么。\n";

// The format must take exactly one double. Output longer than 63 characters would be cut, not
// overrun the buffer.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string runText(const draws::DrawRun& run) {
    return std::string(run.side) + " 连 " + std::to_string(run.length) + " 期（机会 " +
           draws::percentText(run.chance) + "）";
}

// Widths are display columns, not bytes: a Chinese character takes three bytes in UTF-8 but two
// columns on the screen.
constexpr size_t kLabelColumns = 12; // "  遗漏      ", and "万位" (four columns wide) with its blanks
constexpr size_t kCellColumns = 6;

// Counts bytes, so it suits only ASCII cells: "12" gets four blanks in front. A text of six
// characters or more still gets one, which keeps neighbouring figures apart.
std::string rightAligned(const std::string& text) {
    return std::string(text.size() < kCellColumns ? kCellColumns - text.size() : 1, ' ') + text;
}

// One labelled row of the digits' figures, each right-aligned in its cell.
template <typename Cell>
std::string digitRow(std::string_view label, Cell cell) {
    // A label may be at most 10 columns wide, since the subtraction is unsigned and would wrap.
    // "遗漏" takes 4, which leaves 6 blanks.
    std::string row =
        "  " + std::string(label) + std::string(kLabelColumns - 2 - text::displayColumns(label), ' ');
    for (size_t digit = 0; digit < draws::kDigits; ++digit) {
        row += rightAligned(cell(digit));
    }
    return row + "\n";
}

std::string positionText(const draws::PositionStatistics& at) {
    // Holds for a name of one Chinese character followed by 位; the 8 blanks after it bring the
    // digits into line with the rows below.
    constexpr size_t kNameColumns = 4;
    std::string out = std::string(at.name) + "位" + std::string(kLabelColumns - kNameColumns, ' ');
    for (size_t digit = 0; digit < draws::kDigits; ++digit) {
        out += rightAligned(std::to_string(digit));
    }
    out += "\n";
    out += digitRow("遗漏", [&](size_t d) { return std::to_string(at.omission[d]); });
    out += digitRow("机会", [&](size_t d) { return draws::percentText(at.omissionChance[d]); });
    out += digitRow("最大", [&](size_t d) { return std::to_string(at.maxOmission[d]); });
    out += digitRow("次数", [&](size_t d) { return std::to_string(at.counts[d]); });
    out += "  卡方 " + formatted("%.2f", at.chi2) + "（自由度 9），p " + formatted("%.4f", at.p) +
           "，Holm p " + formatted("%.4f", at.pHolm) + "\n";
    out += "  大小 " + runText(at.bigSmallRun) + "   单双 " + runText(at.oddEvenRun) + "\n";
    return out;
}

std::string verdictText(const draws::DrawStatistics& statistics) {
    std::string out = "结论：" + std::string(statistics.verdict()) + "\n";
    // The adjustment covers the five tests together, so the verdict is about the whole history and
    // not about one position.
    if (statistics.consistentWithChance) {
        return out + "  五个卡方检验相互调整之后（Holm，5% 水平），没有哪个位置的次数偏离十等份：\n"
                     "  数字像随机开奖那样出现。\n";
    }
    out += "  五个检验经 Holm 调整之后，随机开奖不到二十次才有一次的次数出现在：";
    for (const draws::PositionStatistics& at : statistics.positions) {
        // Uses the adjusted p, not the raw one, so a position can show a small p in its table and
        // still not be named here.
        if (at.pHolm < draws::kSignificanceLevel) {
            out += " " + std::string(at.name) + "位（Holm p " + formatted("%.4f", at.pHolm) + "）";
        }
    }
    return out + "\n";
}

std::string text(const draws::DrawStatistics& statistics) {
    std::string out = std::to_string(statistics.draws) + " 期开奖；次数取最近 " +
                      std::to_string(statistics.windowDraws) + " 期（窗口 " +
                      std::to_string(statistics.window) + "）\n\n";
    for (const draws::PositionStatistics& at : statistics.positions) {
        out += positionText(at) + "\n";
    }
    return out + kChanceNote + "\n" + verdictText(statistics);
}

std::string csv(const draws::DrawStatistics& statistics) {
    std::string out = "position,digit,count,omission,max_omission,omission_chance,chi2,p,p_holm,big_small,"
                      "big_small_run,big_small_chance,odd_even,odd_even_run,odd_even_chance,verdict\n";
    for (const draws::PositionStatistics& at : statistics.positions) {
        // Figures that belong to the position are built once and repeated on its ten digit rows,
        // so each row can be read alone. Fields are joined without quoting, so names, sides and
        // the verdict must stay free of commas, quotes and line breaks.
        const std::string shared =
            formatted("%.6f", at.chi2) + "," + formatted("%.6f", at.p) + "," + formatted("%.6f", at.pHolm) +
            "," + std::string(at.bigSmallRun.side) + "," + std::to_string(at.bigSmallRun.length) + "," +
            formatted("%.6f", at.bigSmallRun.chance) + "," + std::string(at.oddEvenRun.side) + "," +
            std::to_string(at.oddEvenRun.length) + "," + formatted("%.6f", at.oddEvenRun.chance) + "," +
            std::string(statistics.verdict());
        for (size_t digit = 0; digit < draws::kDigits; ++digit) {
            out += std::string(at.name) + "," + std::to_string(digit) + "," +
                   std::to_string(at.counts[digit]) + "," + std::to_string(at.omission[digit]) + "," +
                   std::to_string(at.maxOmission[digit]) + "," + formatted("%.6f", at.omissionChance[digit]) +
                   "," + shared + "\n";
        }
    }
    return out;
}

// Json is the ordered kind, so keys come out in the order they are assigned here and in json().
Json runJson(const draws::DrawRun& run) {
    Json json;
    json["side"] = run.side;
    json["length"] = run.length;
    json["chance"] = run.chance;
    return json;
}

std::string json(const draws::DrawStatistics& statistics) {
    Json positions = Json::array();
    for (const draws::PositionStatistics& at : statistics.positions) {
        Json position;
        position["name"] = at.name;
        // The arrays are indexed by digit. The chance of each omission is not written in this
        // form, unlike in the text and the CSV.
        position["counts"] = at.counts;
        position["omission"] = at.omission;
        position["maxOmission"] = at.maxOmission;
        position["chi2"] = at.chi2;
        position["df"] = draws::kChiSquareDegrees;
        position["p"] = at.p;
        position["pHolm"] = at.pHolm;
        position["bigSmallRun"] = runJson(at.bigSmallRun);
        position["oddEvenRun"] = runJson(at.oddEvenRun);
        positions.push_back(std::move(position));
    }
    Json document;
    document["draws"] = statistics.draws;
    // The window asked for, which can be larger than the number of draws the counts really cover
    // when the history is short.
    document["window"] = statistics.window;
    document["positions"] = std::move(positions);
    document["verdict"] = statistics.verdict();
    return document.dump() + "\n";
}

} // namespace

// Text leaves the switch and is rendered after it, so the function returns a report on every path.
std::string statisticsReport(const draws::DrawStatistics& statistics, tools::OutputFormat format) {
    switch (format) {
    case tools::OutputFormat::Csv:
        return csv(statistics);
    case tools::OutputFormat::Json:
        return json(statistics);
    case tools::OutputFormat::Text:
        break;
    }
    return text(statistics);
}

} // namespace drawstats
