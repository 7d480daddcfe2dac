/*
 * Keeps running figures of a draw history and turns them into statistics for each position, with
 * their chances under random draws. HistoryTally::add takes results oldest first and moves the
 * window counts, the last-seen draw numbers and the runs forward together. The statistics method
 * only reads that state, so it can be asked for between any two draws. It gathers the p-values of
 * all positions before adjusting them, since the verdict rests on the adjusted ones.
 */
#include "draws/draw_statistics.h"

#include "draws/draw_record.h"
#include "draws/significance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace draws {
namespace {

// HistoryTally::add reads one character of a checked result for each position, so the two lengths
// must agree.
static_assert(kPositions == kDrawResultDigits);

constexpr double kMissChance = 0.9; // a digit stays away from one position in one draw
constexpr double kSideChance = 0.5; // the next draw falls on the same side
constexpr uint8_t kFirstBigDigit = 5;

bool isBig(uint8_t digit) {
    return digit >= kFirstBigDigit;
}

bool isOdd(uint8_t digit) {
    return digit % 2 == 1;
}

DrawRun runOf(std::string_view side, int64_t length) {
    return DrawRun{side, length, runChance(length)};
}

// The χ² of the counts against equal shares of `total`.
double chiSquare(const DigitFigures& counts, int64_t total) {
    // Without draws the expected share is 0 and the division at the end would give no number.
    if (total == 0) {
        return 0;
    }
    const double expected = static_cast<double>(total) / kDigits;
    double sum = 0;
    for (const int64_t count : counts) {
        const double excess = static_cast<double>(count) - expected;
        sum += excess * excess;
    }
    // Every term has the same divisor, so it is applied once: 100 draws expect 10 each, and counts
    // of 15 and 5 with the rest at 10 give (25 + 25) / 10 = 5.
    return sum / expected;
}

} // namespace

double omissionChance(int64_t omission) {
    return std::pow(kMissChance, static_cast<double>(std::max<int64_t>(omission, 0)));
}

// The first draw of a run is free, hence length - 1: a run of 4 gives 0.5^3 = 0.125, and lengths 0
// and 1 both give 1.
double runChance(int64_t length) {
    return std::pow(kSideChance, static_cast<double>(std::max<int64_t>(length - 1, 0)));
}

std::string percentText(double chance) {
    constexpr double kSmallestShown = 0.0001;
    const double percent = 100 * chance;
    const char* format = percent >= 10 ? "%.0f%%" : percent >= 1 ? "%.1f%%" : "%.2f%%";
    // Two decimals would write a chance of 0.00004 as 0.00%, which reads as impossible.
    if (chance < kSmallestShown) {
        return "<0.01%";
    }
    char text[16];
    std::snprintf(text, sizeof text, format, percent);
    return text;
}

// A window of at least 1 means the ring holds a draw whenever its oldest one is read.
HistoryTally::HistoryTally(int32_t window) : window_(std::max<int32_t>(window, 1)) {}

bool HistoryTally::add(std::string_view result) {
    if (!isDrawResult(result)) {
        return false;
    }
    Digits digits{};
    for (size_t position = 0; position < kPositions; ++position) {
        digits[position] = static_cast<uint8_t>(result[position] - '0');
    }
    ++draws_;
    if (recent_.size() < static_cast<size_t>(window_)) {
        recent_.push_back(digits);
    } else {
        // The leaving draw must come out of the counts before its slot is overwritten. With a
        // window of 3, the fourth draw replaces slot 0 and slot 1 becomes the oldest.
        for (size_t position = 0; position < kPositions; ++position) {
            --windowCounts_[position][recent_[oldest_][position]];
        }
        recent_[oldest_] = digits;
        oldest_ = oldest_ + 1 == recent_.size() ? 0 : oldest_ + 1;
    }
    for (size_t position = 0; position < kPositions; ++position) {
        const uint8_t digit = digits[position];
        ++windowCounts_[position][digit];
        int64_t& last = lastSeen_[position][digit];
        // Must come before the last-seen number is updated. As draws count from 1 and 0 means
        // never, a digit first seen in draw 4 ends a stretch of 4 - 0 - 1 = 3.
        longestEnded_[position][digit] = std::max(longestEnded_[position][digit], draws_ - last - 1);
        last = draws_;
        // The first draw has no predecessor; without this test the zeros newest_ starts with would
        // pass for a small, even draw and lengthen the run.
        const bool continues = draws_ > 1;
        const uint8_t before = newest_[position];
        bigSmallRun_[position] = continues && isBig(before) == isBig(digit) ? bigSmallRun_[position] + 1 : 1;
        oddEvenRun_[position] = continues && isOdd(before) == isOdd(digit) ? oddEvenRun_[position] + 1 : 1;
    }
    newest_ = digits;
    return true;
}

DrawStatistics HistoryTally::statistics() const {
    DrawStatistics figures;
    figures.draws = draws_;
    figures.window = window_;
    figures.windowDraws = static_cast<int64_t>(recent_.size());
    std::array<double, kPositions> pValues{};
    for (size_t position = 0; position < kPositions; ++position) {
        PositionStatistics& at = figures.positions[position];
        at.name = kPositionNames[position];
        at.counts = windowCounts_[position];
        for (size_t digit = 0; digit < kDigits; ++digit) {
            at.omission[digit] = draws_ - lastSeen_[position][digit];
            // The current stretch is not in longestEnded_ until its digit comes again, so the
            // larger of the two is taken.
            at.maxOmission[digit] = std::max(longestEnded_[position][digit], at.omission[digit]);
            at.omissionChance[digit] = omissionChance(at.omission[digit]);
        }
        at.chi2 = chiSquare(at.counts, figures.windowDraws);
        at.p = chiSquarePValue(at.chi2, kChiSquareDegrees);
        pValues[position] = at.p;
        if (draws_ > 0) {
            const uint8_t digit = newest_[position];
            at.bigSmallRun = runOf(isBig(digit) ? "大" : "小", bigSmallRun_[position]);
            at.oddEvenRun = runOf(isOdd(digit) ? "单" : "双", oddEvenRun_[position]);
        }
    }
    const std::vector<double> adjusted = holmAdjusted(pValues);
    for (size_t position = 0; position < kPositions; ++position) {
        figures.positions[position].pHolm = adjusted[position];
        figures.consistentWithChance =
            figures.consistentWithChance && adjusted[position] >= kSignificanceLevel;
    }
    return figures;
}

DrawStatistics drawStatistics(std::span<const std::string> resultsOldestFirst, int32_t window) {
    HistoryTally tally(window);
    for (const std::string& result : resultsOldestFirst) {
        tally.add(result);
    }
    return tally.statistics();
}

} // namespace draws
