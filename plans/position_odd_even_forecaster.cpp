/*
 * Picks 单 or 双 from the seed alone and counts a hit when the digit at position() has that parity;
 * a position without an index is a miss.
 */
#include "plans/position_odd_even_forecaster.h"

#include "plans/bet_texts.h"

namespace plans {

std::string PositionOddEvenForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return std::string(forecastOddEven(random));
}

bool PositionOddEvenForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    const int32_t index = digitIndex(position());
    return index >= 0 && oddEvenOf(digitValue(digits[index])) == forecast;
}

} // namespace plans
