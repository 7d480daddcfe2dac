#pragma once

#include "plans/forecaster_bases.h"

namespace plans {

// 单双 of one digit position (后一单双, 前二单双, 五星单双): odd (单) or even (双).
class PositionOddEvenForecaster : public PositionBetForecaster<PositionOddEvenForecaster> {
public:
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

} // namespace plans
