/*
 * Picks 大 or 小 from the seed alone and counts a hit when the digit at position() falls in that
 * class; a position without an index is a miss.
 */
#include "plans/position_big_small_forecaster.h"

#include "plans/bet_texts.h"

namespace plans {

std::string PositionBigSmallForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return std::string(forecastBigSmall(random));
}

bool PositionBigSmallForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    const int32_t index = digitIndex(position());
    return index >= 0 && digitBigSmallOf(digitValue(digits[index])) == forecast;
}

} // namespace plans
