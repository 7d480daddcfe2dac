#pragma once

#include "plans/forecaster.h"

namespace plans {

// 五星和值单双: whether the sum of the five digits is odd (单) or even (双).
class SumOddEvenForecaster : public ClonableForecaster<SumOddEvenForecaster> {
public:
    std::string getName() const override { return "五星和值单双"; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

// The sum of the five digits, each read as an integer.
int32_t digitSum(const DrawDigits& digits);

} // namespace plans
