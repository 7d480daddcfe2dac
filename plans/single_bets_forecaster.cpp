#include "plans/single_bets_forecaster.h"

#include "plans/random_source.h"

#include <algorithm>
#include <charconv>

namespace plans {
namespace {

constexpr int32_t kGeneratorValues = 32768;

int32_t powerOfTen(int32_t exponent) {
    int32_t value = 1;
    for (int32_t i = 0; i < exponent; ++i) {
        value *= 10;
    }
    return value;
}

} // namespace

int32_t SingleBetsForecaster::maxNumberCount(int32_t digitsPerNumber) {
    return std::min(powerOfTen(std::clamp(digitsPerNumber, 1, kMaxDigitsPerNumber)), kGeneratorValues);
}

void SingleBetsForecaster::configure(int32_t sliceStart, int32_t digitsPerNumber, int32_t numberCount,
                                     std::string planName) {
    sliceStart_ = sliceStart;
    digitsPerNumber_ = std::clamp(digitsPerNumber, 1, kMaxDigitsPerNumber);
    numberCount_ = std::clamp(numberCount, 0, maxNumberCount(digitsPerNumber_));
    planName_ = std::move(planName);
    numbers_.assign(static_cast<size_t>(numberCount_), 0);
    zeroFillLimits_.clear();
    for (int32_t j = 1; j < digitsPerNumber_; ++j) {
        zeroFillLimits_.push_back(powerOfTen(j));
    }
    drawn_.assign(static_cast<size_t>(powerOfTen(digitsPerNumber_)), false);
}

std::string SingleBetsForecaster::取下期预测(int32_t seed) {
    seedRandom(seed);
    const int32_t largest = powerOfTen(digitsPerNumber_) - 1;
    numbers_.clear();
    while (static_cast<int32_t>(numbers_.size()) < numberCount_) {
        const int32_t value = randomBetween(0, largest);
        if (!drawn_[static_cast<size_t>(value)]) {
            drawn_[static_cast<size_t>(value)] = true;
            numbers_.push_back(value);
        }
    }
    for (const int32_t value : numbers_) {
        drawn_[static_cast<size_t>(value)] = false;
    }
    std::sort(numbers_.begin(), numbers_.end());

    std::string forecast;
    forecast.reserve(numbers_.size() * static_cast<size_t>(digitsPerNumber_ + 1));
    char buffer[16];
    for (const int32_t value : numbers_) {
        for (const int32_t limit : zeroFillLimits_) {
            if (value < limit) {
                forecast.push_back('0');
            }
        }
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        forecast.append(buffer, end);
        forecast.push_back(' ');
    }
    return forecast;
}

bool SingleBetsForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    if (digitRange(sliceStart_, digitsPerNumber_).size() < digitsPerNumber_) {
        return false;
    }
    return containsText(forecast, digitSlice(digits, sliceStart_, digitsPerNumber_));
}

} // namespace plans
