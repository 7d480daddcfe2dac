#pragma once
// The statistics followers ask for, each beside its chance under random draws. Per position (万 千 百 十
// 个: the first to the fifth digit of a result):
//   counts        how often each digit came in the window, the last `window` draws (all when fewer):
//                 hot and cold digits
//   chi2, p       the χ² of those counts against ten equal shares (9 degrees of freedom) and its p-value
//   omission      遗漏: for each digit, the draws since it last came over the whole history (0 when it
//                 came in the newest draw, the history's length when it never came)
//   maxOmission   the longest stretch without it over the whole history, the current one included
//   bigSmallRun   长龙: the side of the newest draw (大 5–9, 小 0–4) and the length of the run it ends
//   oddEvenRun    the same for 单 (odd) and 双 (even)
// and across the five χ² tests Holm's adjusted p-values (significance.h) with one verdict: 与随机一致
// when every adjusted p-value is 5 % or more, otherwise 偏离随机.
//
// Chances under random draws (each digit a tenth at every position, draws independent):
//   an omission of g or more   0.9^g      (omissionChance)
//   a run of r or more         0.5^(r−1)  (runChance; the newest draw always ends a run of 1)
// Among the 50 cells of the omission table about five show 10 % or less at any time by chance alone:
// a single rare-looking cell means little.
//
//   HistoryTally     takes a history one result at a time, oldest first, and gives the figures of the
//                    history so far: one pass over years of draws, a few dozen steps for each new one,
//                    memory of the window only (the server keeps one for its panel)
//   drawStatistics   the figures of results held oldest first
//
// A result that is not five digits is not a draw: it is passed over and counted nowhere.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

inline constexpr size_t kPositions = 5;
inline constexpr size_t kDigits = 10;
inline constexpr int32_t kDefaultStatisticsWindow = 100;
inline constexpr int kChiSquareDegrees = 9; // ten shares, their total fixed

inline constexpr std::array<std::string_view, kPositions> kPositionNames{"万", "千", "百", "十", "个"};
inline constexpr std::string_view kConsistentWithChance = "与随机一致";
inline constexpr std::string_view kDepartsFromChance = "偏离随机";

double omissionChance(int64_t omission);
double runChance(int64_t length);

// A chance as the views write it, with the digits that matter at its size: 73%, 9.8%, 0.35%, <0.01%.
std::string percentText(double chance);

// The run that ends with the newest draw at one position: "大" or "小" (or "单" or "双"); an empty side
// and length 0 without draws.
struct DrawRun {
    std::string_view side;
    int64_t length = 0;
    double chance = 1;
};

using DigitFigures = std::array<int64_t, kDigits>;

struct PositionStatistics {
    std::string_view name; // 万 千 百 十 个
    DigitFigures counts{};
    DigitFigures omission{};
    DigitFigures maxOmission{};
    std::array<double, kDigits> omissionChance{};
    double chi2 = 0;
    double p = 1;     // 1 without draws in the window
    double pHolm = 1; // adjusted across the five positions
    DrawRun bigSmallRun;
    DrawRun oddEvenRun;
};

struct DrawStatistics {
    int64_t draws = 0; // the history's length
    int32_t window = kDefaultStatisticsWindow;
    int64_t windowDraws = 0; // the draws the counts cover: the window, or the history when shorter
    std::array<PositionStatistics, kPositions> positions;
    bool consistentWithChance = true;

    std::string_view verdict() const {
        return consistentWithChance ? kConsistentWithChance : kDepartsFromChance;
    }
};

class HistoryTally {
public:
    // `window` of 1 or more (a smaller one counts as 1).
    explicit HistoryTally(int32_t window = kDefaultStatisticsWindow);

    // Takes the next result, newer than every one before; false, and nothing taken, when it is not five
    // digits.
    bool add(std::string_view result);

    int64_t draws() const { return draws_; }
    int32_t window() const { return window_; }
    DrawStatistics statistics() const;

private:
    using Digits = std::array<uint8_t, kPositions>;

    int32_t window_;
    int64_t draws_ = 0;
    // Per position and digit: the draw (1 for the oldest) it last came in, 0 for never, and the longest
    // stretch without it that has ended.
    std::array<DigitFigures, kPositions> lastSeen_{};
    std::array<DigitFigures, kPositions> longestEnded_{};
    std::array<DigitFigures, kPositions> windowCounts_{};
    std::vector<Digits> recent_; // the window's draws, a ring once full
    size_t oldest_ = 0;          // where the ring's oldest draw is
    Digits newest_{};
    std::array<int64_t, kPositions> bigSmallRun_{};
    std::array<int64_t, kPositions> oddEvenRun_{};
};

DrawStatistics drawStatistics(std::span<const std::string> resultsOldestFirst,
                              int32_t window = kDefaultStatisticsWindow);

} // namespace draws
