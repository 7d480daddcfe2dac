#pragma once
// What several bet types share, each staying a class of its own: the plan name and digit position of
// the bets on one position, and the plan name, digit run and eight-digit forecast of the group bets.

#include "plans/forecaster.h"
#include "plans/random_source.h"

#include <string>
#include <utility>

namespace plans {

// A bet on one digit position (单双, 大小 and N码 of a position).
template <typename Derived>
class PositionBetForecaster : public ClonableForecaster<Derived> {
public:
    void configure(int32_t position, std::string planName) {
        position_ = position;
        planName_ = std::move(planName);
    }

    std::string getName() const override { return planName_; }
    int32_t position() const { return position_; }

private:
    int32_t position_ = 0;
    std::string planName_;
};

// A group bet (组六复式, 组三复式) over a run of digits: eight different digits.
template <typename Derived>
class GroupBetForecaster : public ClonableForecaster<Derived> {
public:
    static constexpr int32_t kForecastDigits = 8;

    void configure(int32_t sliceStart, int32_t sliceLength, std::string planName) {
        sliceStart_ = sliceStart;
        sliceLength_ = sliceLength;
        planName_ = std::move(planName);
    }

    std::string getName() const override { return planName_; }
    std::string 取下期预测(int32_t seed) override {
        RandomSource random(seed);
        return distinctDigits(random, kForecastDigits);
    }

    int32_t sliceStart() const { return sliceStart_; }
    int32_t sliceLength() const { return sliceLength_; }

private:
    int32_t sliceStart_ = 0;
    int32_t sliceLength_ = 0;
    std::string planName_;
};

} // namespace plans
