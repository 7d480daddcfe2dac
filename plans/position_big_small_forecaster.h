#pragma once

#include "plans/forecaster_bases.h"

namespace plans {

// 大小 of one digit position (后一大小, 前二大小): big (大, above 4) or small (小).
class PositionBigSmallForecaster : public PositionBetForecaster<PositionBigSmallForecaster> {
public:
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

} // namespace plans
