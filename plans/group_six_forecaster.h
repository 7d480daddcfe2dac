#pragma once

#include "plans/forecaster_bases.h"

namespace plans {

// 组六复式 over a run of digits (后三组六复式): eight digits; hit when the run has no repeated digit and
// every digit of it is among them.
class GroupSixForecaster : public GroupBetForecaster<GroupSixForecaster> {
public:
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;
};

} // namespace plans
