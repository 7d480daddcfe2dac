#pragma once

#include "plans/forecaster.h"

namespace plans {

// 前中后组三复式: eight digits; hit when the back, front or middle three digits form a group-three pair
// whose pair digit is among them.
class FrontMiddleBackGroupThreeForecaster : public ClonableForecaster<FrontMiddleBackGroupThreeForecaster> {
public:
    static constexpr int32_t kForecastDigits = 8;

    std::string getName() const override { return "前中后组三复式"; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

} // namespace plans
