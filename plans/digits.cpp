/*
 * Translates signed positions into indexes of the five draw digits, and builds and searches the
 * digit texts. Slices go through digitRange and single digits through digitIndex, so a position
 * outside the draw yields empty text instead of an invalid access.
 */
#include "plans/digits.h"

#include "text/number.h"

#include <algorithm>

namespace plans {
namespace {

constexpr int32_t kDecimalDigits = 10;

} // namespace

DigitRange digitRange(int32_t start, int32_t length) {
    if (start == 0 || length <= 0) {
        return {};
    }
    // 1-based first and last digit of the run, in 64 bits so no start or length can overflow.
    const int64_t last = start > 0 ? int64_t{start} + length - 1 : int64_t{kDrawDigitCount} + start + 1;
    const int64_t first = last - length + 1;
    // For (-3, 4), last is 3 and first is 0, so clipping leaves indexes 0 to 3, three digits
    // instead of four.
    const int64_t begin = std::clamp<int64_t>(first - 1, 0, kDrawDigitCount);
    const int64_t end = std::clamp<int64_t>(last, 0, kDrawDigitCount);
    if (begin >= end) {
        return {};
    }
    return {static_cast<int32_t>(begin), static_cast<int32_t>(end)};
}

std::string digitSlice(const DrawDigits& digits, int32_t start, int32_t length) {
    const DigitRange range = digitRange(start, length);
    std::string slice;
    for (int32_t i = range.begin; i < range.end; ++i) {
        slice += digits[i];
    }
    return slice;
}

int32_t digitIndex(int32_t position) {
    if (position > 0 && position <= kDrawDigitCount) {
        return position - 1;
    }
    if (position < 0 && position >= -kDrawDigitCount) {
        return kDrawDigitCount + position;
    }
    return -1;
}

std::string digitAt(const DrawDigits& digits, int32_t position) {
    const int32_t index = digitIndex(position);
    return index < 0 ? std::string() : digits[index];
}

int32_t digitValue(std::string_view digit) {
    if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') {
        return digit[0] - '0';
    }
    return text::textToInt(digit);
}

std::string distinctDigits(RandomSource& random, int32_t count) {
    // The cap also ends the loop below, which could never find an eleventh different digit.
    count = std::min(count, kDecimalDigits);
    bool taken[kDecimalDigits] = {};
    int32_t held = 0;
    while (held < count) {
        const int32_t d = random.between(0, kDecimalDigits - 1);
        if ((held == 0 && d == 0) || taken[d]) {
            continue;
        }
        taken[d] = true;
        ++held;
    }
    std::string digits;
    digits.reserve(static_cast<size_t>(std::max(count, 0)));
    // Collected by value, not draw order: 7, 0, 3 gives "037", so 0 can still lead the text.
    for (int32_t d = 0; d < kDecimalDigits; ++d) {
        if (taken[d]) {
            digits.push_back(static_cast<char>('0' + d));
        }
    }
    return digits;
}

bool containsText(std::string_view text, std::string_view part) {
    // find reports an empty part at index 0, hence the separate test.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

} // namespace plans
