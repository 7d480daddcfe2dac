#pragma once

#include "plans/forecaster.h"

namespace plans {

// 单双 of one digit position (后一单双, 前二单双, 五星单双): odd (单) or even (双).
class PositionOddEvenForecaster : public ClonableForecaster<PositionOddEvenForecaster> {
public:
    void configure(int32_t position, std::string planName);

    std::string getName() const override { return planName_; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;

    int32_t position() const { return position_; }

private:
    int32_t position_ = 0;
    std::string planName_;
};

} // namespace plans
