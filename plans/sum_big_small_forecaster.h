#pragma once

#include "plans/forecaster.h"

namespace plans {

// 五星和值大小: whether the sum of the five digits is small (小, below 23) or big (大).
class SumBigSmallForecaster : public ClonableForecaster<SumBigSmallForecaster> {
public:
    std::string getName() const override { return "五星和值大小"; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

} // namespace plans
