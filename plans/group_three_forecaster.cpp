#include "plans/group_three_forecaster.h"

#include "plans/group_rules.h"

namespace plans {

bool GroupThreeForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    // The first repeated digit decides: run 558 hits only if the forecast contains 5.
    return groupThreeHit(digits, digitRange(sliceStart(), sliceLength()), sliceLength(), forecast);
}

} // namespace plans
