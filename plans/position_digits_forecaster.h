#pragma once

#include "plans/forecaster_bases.h"

namespace plans {

// N码 of one digit position (后一五码): a set of distinct digits that should hold the digit there.
class PositionDigitsForecaster : public PositionBetForecaster<PositionDigitsForecaster> {
public:
    void configure(int32_t position, int32_t digitCount, std::string planName);

    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;

    int32_t digitCount() const { return digitCount_; }

private:
    int32_t digitCount_ = 0;
};

} // namespace plans
