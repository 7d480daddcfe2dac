/*
 * Turns a pattern of digit counts into comma-joined digit sets and checks a draw against them
 * position by position. configure has to run first. 取下期预测 writes one group per count and 验证预测
 * reads them back in the same order, so group i belongs to the i-th digit of the run that starts
 * at sliceStart_.
 */
#include "plans/positional_compound_forecaster.h"

#include "plans/random_source.h"
#include "text/number.h"
#include "text/split.h"

namespace plans {
namespace {

constexpr char kGroupSeparator = ',';

} // namespace

void PositionalCompoundForecaster::configure(int32_t sliceStart, std::string_view pattern,
                                             std::string planName) {
    sliceStart_ = sliceStart;
    digitCounts_.clear();
    for (const std::string& part : text::splitText(pattern, "*")) {
        digitCounts_.push_back(text::textToInt(part));
    }
    planName_ = std::move(planName);
}

DisplayMode PositionalCompoundForecaster::getDisplayMode() const {
    return digitCounts_.size() > kMaxInlinePositions ? DisplayMode::Listing : DisplayMode::Inline;
}

std::string PositionalCompoundForecaster::取下期预测(int32_t seed) {
    RandomSource random(seed);
    std::string forecast;
    for (size_t i = 0; i < digitCounts_.size(); ++i) {
        if (i > 0) {
            forecast.push_back(kGroupSeparator);
        }
        forecast += distinctDigits(random, digitCounts_[i]);
    }
    return forecast;
}

bool PositionalCompoundForecaster::验证预测(const DrawDigits& digits, std::string_view forecast) const {
    const auto positions = static_cast<int32_t>(digitCounts_.size());
    const DigitRange run = digitRange(sliceStart_, positions);
    // A run cut short would leave some positions without a digit to read, so it counts as a miss.
    if (run.size() < positions) {
        return false;
    }
    size_t groupStart = 0; // past the end of the forecast once its groups run out
    for (int32_t i = 0; i < positions; ++i) {
        // After the last group groupStart is the length plus 1: "01,23" has length 5 and groups at
        // 0 and 3, so a third position finds 6 and misses.
        if (groupStart > forecast.size()) {
            return false;
        }
        const size_t comma = forecast.find(kGroupSeparator, groupStart);
        const size_t groupEnd = comma == std::string_view::npos ? forecast.size() : comma;
        const std::string_view group = forecast.substr(groupStart, groupEnd - groupStart);
        groupStart = groupEnd + 1;
        if (!containsText(group, digits[static_cast<size_t>(run.begin + i)])) {
            return false;
        }
    }
    return true;
}

} // namespace plans
