#include "plans/group_six_forecaster.h"

#include "plans/group_rules.h"

namespace plans {

bool GroupSixForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    // The slice length doubles as scan length, so a run cut short misses.
    return groupSixHit(digits, digitRange(sliceStart(), sliceLength()), sliceLength(), forecast);
}

} // namespace plans
