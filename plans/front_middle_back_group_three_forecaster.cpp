/*
 * Judges one forecast of eight digits against three overlapping runs of the draw.
 */
#include "plans/front_middle_back_group_three_forecaster.h"

#include "plans/group_rules.h"
#include "plans/random_source.h"

namespace plans {
namespace {

constexpr int32_t kRunLength = 3;

} // namespace

std::string FrontMiddleBackGroupThreeForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    return distinctDigits(random, kForecastDigits);
}

bool FrontMiddleBackGroupThreeForecaster::验证预测(const DrawDigits& digits,
                                                   std::string_view forecast) const {
    // Back three first, then front three, then middle three.
    for (const int32_t start : {-1, 1, 2}) {
        // A miss in one run leaves the others open: for draw 11233 and a forecast with 1 but no 3,
        // the back run 233 misses, then 112 hits.
        if (groupThreeHit(digits, digitRange(start, kRunLength), kRunLength, forecast)) {
            return true;
        }
    }
    return false;
}

} // namespace plans
