#pragma once
// Numbers read from and written into texts by the system's common rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Full-width ASCII forms (U+FF01..U+FF5E) and the ideographic space become their single-byte forms.
std::string narrowFullWidth(std::string_view text);

// Text to integer: full-width forms narrowed, leading white space skipped, an optional sign, then the
// decimal digits up to the first other character. No leading digits gives 0; values beyond 32 bits
// are held at the nearest end of the range.
int32_t textToInt(std::string_view input);

// Text to number: as textToInt, but the leading decimal number may carry a point and an exponent.
double textToNumber(std::string_view input);

// The one strict reading of a whole number in the programs' inputs (options, parameters, headers,
// stored settings): the number when the whole text is one within [minimum, maximum] (an optional minus
// and decimal digits, nothing else); nothing otherwise. Unlike textToInt, no other text is a number.
std::optional<int64_t> readWholeNumber(std::string_view text, int64_t minimum, int64_t maximum);

// Number to text: the shortest plain decimal form that reads back to the same value, without
// exponent and without trailing zeros (2.5, 66.67, 50, 0).
std::string numberToText(double value);

// As numberToText after rounding to `significantDigits` significant digits (13 for JSON reads).
std::string numberToText(double value, int significantDigits);

// The shortest form of a single-precision value (1.234f gives 1.234, not 1.2339999675750732).
std::string floatToText(float value);

} // namespace text
