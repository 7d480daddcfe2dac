#pragma once
// What a bet's chance under random draws depends on, and the exact count of the 100,000 five-digit
// results its judgement accepts, by a closed form per bet type.
//
// A forecast's shape is its bet type with the parameters that matter and the little the judgement reads
// of the forecast text: which of the two texts a two-way bet names, how many different digits a digit
// set holds, how many different numbers a single bet lists. Forecasts of one shape hit the same number
// of results, so a count once made serves every later forecast of that shape (hit_odds.h).

#include "plans/digits.h"
#include "plans/forecaster.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plans {

// All five-digit results, 00000..99999.
inline constexpr int32_t kAllResults = 100000;

enum class BetRule : int8_t {
    Unknown, // a forecaster of a kind not listed here: its count is found by trying every result
    Never,   // no result hits: the bare interface, or a bet that addresses digits outside the five
    SureDigit,
    SumOddEven,
    SumBigSmall,
    PositionOddEven,
    PositionBigSmall,
    PositionDigits,
    GroupSix,
    GroupThree,
    FrontMiddleBackGroupThree,
    SingleBets,
    PositionalCompound,
};

struct ForecastShape {
    BetRule rule = BetRule::Unknown;
    // How many of the five digits the judgement reads; the others may be anything.
    int32_t digitsRead = 0;
    // What the judgement reads of the forecast, by rule:
    //   two-way bets (单双, 大小)   [0] 1 or 2 for the first or second of its texts, 0 for neither
    //   SureDigit                 [0] 1 when the forecast is one digit
    //   digit sets (码, 组六, 组三)  [0] the number of different digits in the forecast
    //   SingleBets                [0] the number of different k-digit numbers in the forecast
    //   PositionalCompound        [i] the number of different digits in group i
    std::array<int32_t, kDrawDigitCount> counts{};

    bool operator==(const ForecastShape&) const = default;
};

struct ForecastShapeHash {
    size_t operator()(const ForecastShape& shape) const;
};

// The shape of a forecast for the forecaster's bet type and configuration.
ForecastShape shapeOf(const Forecaster& forecaster, std::string_view forecast);

// How many of the 100,000 results hit a forecast of this shape; 0 for Unknown (count those by trying).
int32_t countHits(const ForecastShape& shape);

} // namespace plans
