#pragma once
// The five digits of a draw as forecasters see them, and the shared routines that address them.
// Positions count like the draw is read: 1 is the leftmost digit, 5 the last; a negative position or
// slice start counts from the back (-1 is the last digit).

#include "plans/random_source.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plans {

inline constexpr int32_t kDrawDigitCount = 5;

// One one-character text per digit, leftmost first (index 0 holds digit 1).
using DrawDigits = std::array<std::string, kDrawDigitCount>;

// A run of digit indexes [begin, end), 0-based and clipped to the five digits.
struct DigitRange {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t size() const { return end - begin; }
};

// The digits a slice addresses: start 0 addresses none; start > 0 the digits start .. start+length-1;
// start < 0 the run of `length` digits that ends at digit 5+start+1. Parts outside 1..5 are dropped.
DigitRange digitRange(int32_t start, int32_t length);

// The digits of digitRange(start, length) concatenated: for 06738, (-1, 3) gives 738 and (1, 3) 067.
std::string digitSlice(const DrawDigits& digits, int32_t start, int32_t length);

// One digit text: position 0 or a position outside the five digits gives the empty text.
std::string digitAt(const DrawDigits& digits, int32_t position);

// Index of a position into DrawDigits, or -1 when it addresses no digit.
int32_t digitIndex(int32_t position);

// A digit text read as an integer; a text that is not a digit reads as 0.
int32_t digitValue(std::string_view digit);

// `count` different decimal digits from the forecast's generator, ascending, without separators.
// The first digit accepted is never 0 (0 may be accepted later). Counts are capped at 10; a count
// below 1 gives the empty text.
std::string distinctDigits(RandomSource& random, int32_t count);

// Plain substring search, except that the empty text is contained nowhere: a digit a forecaster cannot
// address never hits.
bool containsText(std::string_view text, std::string_view part);

} // namespace plans
