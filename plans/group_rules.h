#pragma once
// The two judgements over a run of draw digits that the group bets share. Each digit of the run is one
// character; the forecast is searched as plain text. Both miss when the run holds fewer than
// `scanLength` digits (a slice that leaves the five digits).

#include "plans/digits.h"

#include <cstdint>
#include <string_view>

namespace plans {

// Group three (组三): the pair digit is the first of the first `scanLength` digits of the run that
// occurs at least twice in the run (a triple counts with its digit). No pair digit: miss; otherwise hit
// when the forecast contains the pair digit. The run's other digit is not checked.
bool groupThreeHit(const DrawDigits& digits, DigitRange run, int32_t scanLength, std::string_view forecast);

// Group six (组六): each of the first `scanLength` digits of the run must occur once only in the run
// and be contained in the forecast; otherwise miss.
bool groupSixHit(const DrawDigits& digits, DigitRange run, int32_t scanLength, std::string_view forecast);

} // namespace plans
