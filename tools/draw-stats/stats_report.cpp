/*
 * Renders finished DrawStatistics as text, CSV or JSON; no draw is counted here, and chances and
 * p-values are taken as they come. statisticsReport picks one of three independent writers, each
 * of which builds the whole output as one string. The text form is laid out by the column
 * constants through digitRow and rightAligned. CSV and JSON carry plain numbers, and programs
 * reading them depend on the column and key names.
 */
#include "draws/draw_statistics.h"
#include "draws/significance.h"
#include "tools/draw-stats/draw_stats.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace drawstats {
namespace {

using Json = nlohmann::ordered_json;

// The 50 omissions are five positions of ten digits. 0.9^21 is about 0.109 and 0.9^22 about 0.098,
// so an omission of 22 is the first at 10% or less, and 50 times 0.098 gives the 5 expected by
// chance.
constexpr const char* kChanceNote =
    "chance: how often random draws keep a digit away this long or longer (0.9^omission), or\n"
    "give a run this long or longer (0.5^(run-1)). Of the 50 omissions about 5 show 10% or less\n"
    "at any time by chance alone: one rare-looking figure among many means little.\n";

// `format` must take exactly one double. A result longer than 63 characters would be cut off, not
// written past the buffer.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string runText(const draws::DrawRun& run) {
    return std::string(run.side) + " " + std::to_string(run.length) + " in a row (chance " +
           draws::percentText(run.chance) + ")";
}

constexpr size_t kLabelColumns = 12; // "  omission  ", and "万位" (four columns wide) with its blanks
constexpr size_t kCellColumns = 6;

std::string rightAligned(const std::string& text) {
    // "12" gets four blanks. A figure of six characters or more still gets one, so neighbours
    // never run together, though the rest of the row moves to the right.
    return std::string(text.size() < kCellColumns ? kCellColumns - text.size() : 1, ' ') + text;
}

// One labelled row of the digits' figures, each right-aligned in its cell.
template <typename Cell>
std::string digitRow(std::string_view label, Cell cell) {
    // size() counts bytes, so the labels must be ASCII, and no longer than ten characters, or the
    // unsigned subtraction would wrap. "omission" gets 12 - 2 - 8 = 2 blanks.
    std::string row = "  " + std::string(label) + std::string(kLabelColumns - 2 - label.size(), ' ');
    for (size_t digit = 0; digit < draws::kDigits; ++digit) {
        row += rightAligned(cell(digit));
    }
    return row + "\n";
}

std::string positionText(const draws::PositionStatistics& at) {
    // The name and 位 are each two columns wide but three bytes long in UTF-8, so the width is a
    // constant and not size(). The 12 - 4 = 8 blanks bring the digit headings over the cells of
    // digitRow.
    constexpr size_t kNameColumns = 4;
    std::string out = std::string(at.name) + "位" + std::string(kLabelColumns - kNameColumns, ' ');
    for (size_t digit = 0; digit < draws::kDigits; ++digit) {
        out += rightAligned(std::to_string(digit));
    }
    out += "\n";
    out += digitRow("omission", [&](size_t d) { return std::to_string(at.omission[d]); });
    out += digitRow("chance", [&](size_t d) { return draws::percentText(at.omissionChance[d]); });
    out += digitRow("record", [&](size_t d) { return std::to_string(at.maxOmission[d]); });
    out += digitRow("count", [&](size_t d) { return std::to_string(at.counts[d]); });
    // Ten counts with a fixed sum leave 9 degrees of freedom.
    out += "  chi-square " + formatted("%.2f", at.chi2) + " (9 df), p " + formatted("%.4f", at.p) +
           ", Holm p " + formatted("%.4f", at.pHolm) + "\n";
    out += "  大小 " + runText(at.bigSmallRun) + "   单双 " + runText(at.oddEvenRun) + "\n";
    return out;
}

std::string verdictText(const draws::DrawStatistics& statistics) {
    std::string out = "verdict: " + std::string(statistics.verdict()) + "\n";
    if (statistics.consistentWithChance) {
        return out + "  no position's counts depart from ten equal shares once the five chi-square tests\n"
                     "  are adjusted for one another (Holm, 5% level): the digits come as random draws\n"
                     "  give them.\n";
    }
    out += "  counts that random draws give less than one time in twenty, after Holm's adjustment of\n"
           "  the five tests, at:";
    for (const draws::PositionStatistics& at : statistics.positions) {
        // The unrounded value is compared, so at the 5% level a Holm p of 0.04996 is listed here
        // although it prints as 0.0500.
        if (at.pHolm < draws::kSignificanceLevel) {
            out += " " + std::string(at.name) + "位 (Holm p " + formatted("%.4f", at.pHolm) + ")";
        }
    }
    return out + "\n";
}

std::string text(const draws::DrawStatistics& statistics) {
    // Both numbers are shown because windowDraws falls short of the window when the history has
    // fewer draws than that.
    std::string out = std::to_string(statistics.draws) + " draws; counts over the last " +
                      std::to_string(statistics.windowDraws) + " (window " +
                      std::to_string(statistics.window) + ")\n\n";
    for (const draws::PositionStatistics& at : statistics.positions) {
        out += positionText(at) + "\n";
    }
    return out + kChanceNote + "\n" + verdictText(statistics);
}

// One row a digit. The figures of the position and the verdict are repeated on each of its rows,
// so that a row can be read or filtered by itself.
std::string csv(const draws::DrawStatistics& statistics) {
    std::string out = "position,digit,count,omission,max_omission,omission_chance,chi2,p,p_holm,big_small,"
                      "big_small_run,big_small_chance,odd_even,odd_even_run,odd_even_chance,verdict\n";
    for (const draws::PositionStatistics& at : statistics.positions) {
        // Holds the columns from chi2 to verdict in the order of the header; header, this string
        // and the loop below have to change together. Nothing is quoted, so the names, sides and
        // verdict must not contain a comma.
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

Json runJson(const draws::DrawRun& run) {
    Json json;
    json["side"] = run.side;
    json["length"] = run.length;
    json["chance"] = run.chance;
    return json;
}

// ordered_json keeps the keys in the order they are set, so the assignments below fix the order of
// the output. Doubles are written with the digits needed to read the same value back, not cut to
// six decimals as in the CSV.
std::string json(const draws::DrawStatistics& statistics) {
    Json positions = Json::array();
    for (const draws::PositionStatistics& at : statistics.positions) {
        Json position;
        position["name"] = at.name;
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
    document["window"] = statistics.window;
    document["positions"] = std::move(positions);
    document["verdict"] = statistics.verdict();
    return document.dump() + "\n";
}

} // namespace

std::string statisticsReport(const draws::DrawStatistics& statistics, tools::OutputFormat format) {
    switch (format) {
    case tools::OutputFormat::Csv:
        return csv(statistics);
    case tools::OutputFormat::Json:
        return json(statistics);
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    // With no default label, the compiler can warn when a new format lacks its case.
    case tools::OutputFormat::Text:
        break;
    }
    return text(statistics);
}

} // namespace drawstats
