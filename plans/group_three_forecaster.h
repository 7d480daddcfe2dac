#pragma once

#include "plans/forecaster_bases.h"

namespace plans {

// 组三复式 over a run of digits (后三组三复式): eight digits; hit when the run holds a pair whose digit
// is among them. Its forecasts stay open four issues, whatever window was set on the forecaster.
class GroupThreeForecaster : public GroupBetForecaster<GroupThreeForecaster> {
public:
    static constexpr int32_t kWindow = 4;

    int32_t getWindow() const override { return kWindow; }
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

} // namespace plans
