/*
 * Draws one digit from the seed and hits when at least one element of the draw equals it as a
 * whole string; repeated digits make no difference.
 */
#include "plans/sure_digit_forecaster.h"

#include "plans/random_source.h"

#include <algorithm>

namespace plans {

std::string SureDigitForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return std::string(1, static_cast<char>('0' + random.between(0, 9)));
}

bool SureDigitForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    return std::find(digits.begin(), digits.end(), forecast) != digits.end();
}

} // namespace plans
