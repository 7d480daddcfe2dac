#pragma once

#include "plans/forecaster.h"

#include <vector>

namespace plans {

// 复式 with a pattern of digit counts per position (前三复式5*5*5注): for each position of the run a set
// of distinct digits, the sets joined with ","; hit when every position's digit is in its set. Listed
// when the pattern has more than two positions.
class PositionalCompoundForecaster : public ClonableForecaster<PositionalCompoundForecaster> {
public:
    static constexpr int32_t kMaxInlinePositions = 2;

    // The pattern is split at "*"; each part, read as an integer, is the digit count of one position.
    void configure(int32_t sliceStart, std::string_view pattern, std::string planName);

    std::string getName() const override { return planName_; }
    DisplayMode getDisplayMode() const override;
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;

    int32_t sliceStart() const { return sliceStart_; }
    const std::vector<int32_t>& digitCounts() const { return digitCounts_; }

private:
    int32_t sliceStart_ = 0;
    std::vector<int32_t> digitCounts_;
    std::string planName_;
};

} // namespace plans
