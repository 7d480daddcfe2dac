#pragma once
// Plan names: how a name such as 后三组六复式, 后一五码 or 后二单式50注 chooses and configures a forecaster.
//
//   fixed names     五星独胆, 前中后组三复式, 五星和值单双, 五星和值大小 (matched exactly)
//   orientation     the first of 前 (front), 后 (back), 五星 (whole draw) the name contains
//   extent          front/back: the name's second character, a numeral 一..五 (N digits from that end);
//                   whole draw: position 1 and the run of all five digits
//   bet type        the first keyword the name contains, in this order:
//                   单双 / 大小   one digit position (N from the front, -N from the back)
//                   码            that position; the numeral before 码 (一..十) is the digit count
//                   组六复式 / 组三复式   the run of N digits
//                   单式<count>注  the run of N digits, <count> different N-digit numbers
//                   复式<pattern>注 the run's end, one digit count per position: 5*5*5
//
// Names that cannot work are refused: another numeral in the extent, a digit count outside 1..10, a
// pattern whose positions leave the five digits, or a single-bet count below 1 or above what N digits
// (and the generator) can hold.

#include "plans/forecaster.h"

#include <memory>
#include <string_view>

namespace plans {

struct PlanNameReading {
    std::unique_ptr<Forecaster> forecaster; // configured; null when the name is refused
    bool fixedName = false;                 // one of the four fixed names: no window applies
};

// Reads the type text; the configurable forecasters take `planName` as their name.
PlanNameReading readPlanName(std::string_view typeText, std::string_view planName);

// The numeral characters 零..十 as numbers; -1 for any other text.
int32_t numeralValue(std::string_view character);

} // namespace plans
