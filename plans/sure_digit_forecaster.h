#pragma once

#include "plans/forecaster.h"

namespace plans {

// 五星独胆: one digit that appears anywhere in the draw.
class SureDigitForecaster : public ClonableForecaster<SureDigitForecaster> {
public:
    std::string getName() const override { return "五星独胆"; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

} // namespace plans
