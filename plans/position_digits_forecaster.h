#pragma once

#include "plans/forecaster.h"

namespace plans {

// N码 of one digit position (后一五码): a set of distinct digits that should hold the digit there.
class PositionDigitsForecaster : public ClonableForecaster<PositionDigitsForecaster> {
public:
    void configure(int32_t position, int32_t digitCount, std::string planName);

    std::string getName() const override { return planName_; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;

    int32_t position() const { return position_; }
    int32_t digitCount() const { return digitCount_; }

private:
    int32_t position_ = 0;
    int32_t digitCount_ = 0;
    std::string planName_;
};

} // namespace plans
