#pragma once

#include "plans/forecaster.h"

#include <vector>

namespace plans {

// 单式N注 over a run of k digits (后二单式50注): N different k-digit numbers, ascending, each written with
// leading zeros to k digits and followed by one space; hit when the run's digits are one of them.
// Its plans are always listed (the numbers stand on their own line).
class SingleBetsForecaster : public ClonableForecaster<SingleBetsForecaster> {
public:
    static constexpr int32_t kMaxDigitsPerNumber = 5;

    // The most different numbers of k digits the generator can produce: 10^k, but no more
    // than its 32768 raw values.
    static int32_t maxNumberCount(int32_t digitsPerNumber);

    // Digits per number outside 1..5 and counts beyond maxNumberCount are held at the nearest limit, so
    // that a forecast always finishes.
    void configure(int32_t sliceStart, int32_t digitsPerNumber, int32_t numberCount, std::string planName);

    std::string getName() const override { return planName_; }
    DisplayMode getDisplayMode() const override { return DisplayMode::Listing; }
    std::string 取下期预测(int32_t seed) override;
    bool 验证预测(const DrawDigits& digits, std::string_view forecast) const override;

    int32_t sliceStart() const { return sliceStart_; }
    int32_t digitsPerNumber() const { return digitsPerNumber_; }
    int32_t numberCount() const { return numberCount_; }

private:
    int32_t sliceStart_ = 0;
    int32_t digitsPerNumber_ = 1;
    int32_t numberCount_ = 0;
    std::string planName_;
    std::vector<int32_t> numbers_; // the numbers of the latest forecast
    std::vector<uint8_t> drawn_;   // 1 for the numbers already drawn in the forecast being made
};

} // namespace plans
