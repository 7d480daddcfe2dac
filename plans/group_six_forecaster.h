#pragma once

#include "plans/forecaster.h"

namespace plans {

// 组六复式 over a run of digits (后三组六复式): eight digits; hit when the run has no repeated digit and
// every digit of it is among them.
class GroupSixForecaster : public ClonableForecaster<GroupSixForecaster> {
public:
    static constexpr int32_t kForecastDigits = 8;

    void configure(int32_t sliceStart, int32_t sliceLength, std::string planName);

    std::string getName() const override { return planName_; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;

    int32_t sliceStart() const { return sliceStart_; }
    int32_t sliceLength() const { return sliceLength_; }

private:
    int32_t sliceStart_ = 0;
    int32_t sliceLength_ = 0;
    std::string planName_;
};

} // namespace plans
