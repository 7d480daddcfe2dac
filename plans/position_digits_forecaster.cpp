#include "plans/position_digits_forecaster.h"

#include "plans/random_source.h"

namespace plans {

void PositionDigitsForecaster::configure(int32_t position, int32_t digitCount, std::string planName) {
    position_ = position;
    digitCount_ = digitCount;
    planName_ = std::move(planName);
}

std::string PositionDigitsForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return distinctDigits(random, digitCount_);
}

bool PositionDigitsForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    return containsText(forecast, digitAt(digits, position_));
}

} // namespace plans
