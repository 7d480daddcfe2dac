#pragma once
// The updater's number formatting: every routine works on the decimal text of a number and cuts digits
// off toward zero, so that what the window shows never rounds up (a file 99.9996 % done is not 100 %).
// Megabytes are 1,000,000 bytes; the shown speed is in units of 1,000 bytes a second.

#include <cstdint>
#include <string>

namespace updater {

// x cut to three decimals. The float form reads the shortest text of the single-precision value, so
// 2.675f stays 2.675 where its double expansion (2.67499995...) would give 2.674.
double truncateTo3(double x);
float truncateTo3(float x);

// x with its whole fraction dropped (toward zero).
double truncateToInt(double x);
float truncateToInt(float x);

// The decimal text of x with exactly three digits after the point: longer fractions cut, shorter padded.
std::string formatFixed3(double x);

// "1时5分9秒": hours, minutes and seconds without leading zeros, each raised to 0 when negative.
std::string formatHms(int64_t seconds);

// A cut number as a whole count, held within the range of int64_t (infinities and NaN give 0).
int64_t toWholeCount(double x);

} // namespace updater
