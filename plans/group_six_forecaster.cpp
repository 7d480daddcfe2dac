#include "plans/group_six_forecaster.h"

#include "plans/group_rules.h"
#include "plans/random_source.h"

namespace plans {

void GroupSixForecaster::configure(int32_t sliceStart, int32_t sliceLength, std::string planName) {
    sliceStart_ = sliceStart;
    sliceLength_ = sliceLength;
    planName_ = std::move(planName);
}

std::string GroupSixForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return distinctDigits(random, kForecastDigits);
}

bool GroupSixForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    return groupSixHit(digits, digitRange(sliceStart_, sliceLength_), sliceLength_, forecast);
}

} // namespace plans
