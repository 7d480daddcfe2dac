#include "plans/group_rules.h"

#include <algorithm>

namespace plans {
namespace {

bool occursTwice(const DrawDigits& digits, DigitRange run, const std::string& digit) {
    return std::count(digits.begin() + run.begin, digits.begin() + run.end, digit) >= 2;
}

// A run cut short by the edge of the draw addresses digits that do not exist: such a slice never hits.
bool runComplete(DigitRange run, int32_t scanLength) {
    return scanLength >= 0 && run.size() >= scanLength;
}

} // namespace

bool groupThreeHit(const DrawDigits& digits, DigitRange run, int32_t scanLength, std::string_view forecast) {
    if (!runComplete(run, scanLength)) {
        return false;
    }
    for (int32_t i = run.begin; i < run.begin + scanLength; ++i) {
        if (occursTwice(digits, run, digits[i])) {
            return containsText(forecast, digits[i]);
        }
    }
    return false;
}

bool groupSixHit(const DrawDigits& digits, DigitRange run, int32_t scanLength, std::string_view forecast) {
    if (!runComplete(run, scanLength)) {
        return false;
    }
    for (int32_t i = run.begin; i < run.begin + scanLength; ++i) {
        if (occursTwice(digits, run, digits[i]) || !containsText(forecast, digits[i])) {
            return false;
        }
    }
    return true;
}

} // namespace plans
