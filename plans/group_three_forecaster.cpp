#include "plans/group_three_forecaster.h"

#include "plans/group_rules.h"
#include "plans/random_source.h"

namespace plans {

void GroupThreeForecaster::configure(int32_t sliceStart, int32_t sliceLength, std::string planName) {
    sliceStart_ = sliceStart;
    sliceLength_ = sliceLength;
    planName_ = std::move(planName);
}

std::string GroupThreeForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return distinctDigits(random, kForecastDigits);
}

bool GroupThreeForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    return groupThreeHit(digits, digitRange(sliceStart_, sliceLength_), sliceLength_, forecast);
}

} // namespace plans
