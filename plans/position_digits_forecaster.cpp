/*
 * Draws digitCount_ different digits from a generator seeded afresh for each forecast, and checks
 * a draw by looking for its digit at position() in that text. configure comes first, as the count
 * starts at 0.
 */
#include "plans/position_digits_forecaster.h"

namespace plans {

void PositionDigitsForecaster::configure(int32_t position, int32_t digitCount, std::string planName) {
    PositionBetForecaster::configure(position, std::move(planName));
    digitCount_ = digitCount;
}

std::string PositionDigitsForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return distinctDigits(random, digitCount_);
}

bool PositionDigitsForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    return containsText(forecast, digitAt(digits, position()));
}

} // namespace plans
