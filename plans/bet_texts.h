#pragma once
// The forecast texts of the two-way bet types and the lines between their two halves.

#include "plans/random_source.h"

#include <cstdint>
#include <string_view>

namespace plans {

inline constexpr std::string_view kOdd = "单";
inline constexpr std::string_view kEven = "双";
inline constexpr std::string_view kSmall = "小";
inline constexpr std::string_view kBig = "大";

// A digit above this is big.
inline constexpr int32_t kLargestSmallDigit = 4;
// A five-digit sum from this on is big (sums run 0..45).
inline constexpr int32_t kSmallestBigSum = 23;

// Forecast of an odd/even bet: a draw of 1 or 2 picks 单 or 双.
std::string_view forecastOddEven(RandomSource& random);
// Forecast of a big/small bet: a draw of 1 or 2 picks 小 or 大.
std::string_view forecastBigSmall(RandomSource& random);

inline std::string_view oddEvenOf(int32_t value) {
    return value % 2 == 0 ? kEven : kOdd;
}
inline std::string_view sumBigSmallOf(int32_t sum) {
    return sum < kSmallestBigSum ? kSmall : kBig;
}
inline std::string_view digitBigSmallOf(int32_t digit) {
    return digit > kLargestSmallDigit ? kBig : kSmall;
}

} // namespace plans
