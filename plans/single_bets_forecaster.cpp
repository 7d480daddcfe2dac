/*
 * Draws a fixed count of different numbers by retrying duplicates, then writes them sorted at a
 * fixed width. configure sizes the drawn_ table and limits the count so that the retry loop can
 * end. The forecast works in the members numbers_ and drawn_, so one object must not make two
 * forecasts at the same time.
 */
#include "plans/single_bets_forecaster.h"

#include "plans/random_source.h"

#include <algorithm>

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
    // Three digits allow 1000 numbers; five would allow 100000, but the generator yields only
    // 32768 different values, and a larger count would keep the drawing loop running forever.
    return std::min(powerOfTen(std::clamp(digitsPerNumber, 1, kMaxDigitsPerNumber)), kGeneratorValues);
}

void SingleBetsForecaster::configure(int32_t sliceStart, int32_t digitsPerNumber, int32_t numberCount,
                                     std::string planName) {
    sliceStart_ = sliceStart;
    digitsPerNumber_ = std::clamp(digitsPerNumber, 1, kMaxDigitsPerNumber);
    numberCount_ = std::clamp(numberCount, 0, maxNumberCount(digitsPerNumber_));
    planName_ = std::move(planName);
    numbers_.assign(static_cast<size_t>(numberCount_), 0);
    drawn_.assign(static_cast<size_t>(powerOfTen(digitsPerNumber_)), 0);
}

std::string SingleBetsForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    const int32_t largest = powerOfTen(digitsPerNumber_) - 1;
    numbers_.clear();
    while (static_cast<int32_t>(numbers_.size()) < numberCount_) {
        const int32_t value = random.between(0, largest);
        if (!drawn_[static_cast<size_t>(value)]) {
            drawn_[static_cast<size_t>(value)] = 1;
            numbers_.push_back(value);
        }
    }
    // Clears just the marks set above, which leaves drawn_ all zero for the next forecast without
    // wiping up to 100000 entries.
    for (const int32_t value : numbers_) {
        drawn_[static_cast<size_t>(value)] = 0;
    }
    std::sort(numbers_.begin(), numbers_.end());

    // Each number in exactly k digits (leading zeros fill it), then one space.
    const auto width = static_cast<size_t>(digitsPerNumber_);
    std::string forecast(numbers_.size() * (width + 1), ' ');
    char* at = forecast.data();
    for (int32_t value : numbers_) {
        for (size_t i = width; i-- > 0;) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += width + 1;
    }
    return forecast;
}

bool SingleBetsForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    // A shorter slice could be found inside a longer number and pass as a hit, so an incomplete
    // run is a miss.
    if (digitRange(sliceStart_, digitsPerNumber_).size() < digitsPerNumber_) {
        return false;
    }
    // The space after each number stops matches across two of them: 23 is not found in "12 34 ".
    return containsText(forecast, digitSlice(digits, sliceStart_, digitsPerNumber_));
}

} // namespace plans
