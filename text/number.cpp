#include "text/number.h"

#include "text/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace text {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipSpace(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

// Plain ASCII texts (what servers and files usually hold) need no narrowing copy.
bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text with full-width forms narrowed; `storage` keeps a narrowed copy alive when one is needed.
std::string_view narrowed(std::string_view input, std::string& storage) {
    // The result points into either input or storage, so both must outlive it; callers declare
    // storage ahead of the view for that reason.
    if (isAscii(input)) {
        return input;
    }
    storage = narrowFullWidth(input);
    return storage;
}

// Takes an optional sign off the front; true for a minus.
bool takeSign(std::string_view& s) {
    if (s.empty() || (s.front() != '+' && s.front() != '-')) {
        return false;
    }
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
}

size_t countDigits(std::string_view s, size_t from) {
    size_t n = 0;
    while (from + n < s.size() && isDigit(s[from + n])) {
        ++n;
    }
    return n;
}

// The type matters: to_chars looks for the fewest digits that identify the value within Number, so
// a float widened to double first would show extra digits.
template <typename Number>
std::string shortestFixed(Number value) {
    if (!std::isfinite(value) || value == 0) {
        return "0";
    }
    // Fixed notation is longest for tiny values: 5e-324 takes 326 characters, so 400 leave room
    // for any finite double and its sign.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, end);
}

} // namespace

std::string narrowFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t size = utf8CharSize(text);
        if (size == 3) {
            const auto b0 = static_cast<unsigned char>(text[0]);
            const auto b1 = static_cast<unsigned char>(text[1]);
            const auto b2 = static_cast<unsigned char>(text[2]);
            // Joins the payload bits of the three bytes: EF BC 91 gives 0xFF11, which the next
            // step maps to 0x31, the digit 1.
            const unsigned code = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            if (code >= 0xFF01 && code <= 0xFF5E) {
                out.push_back(static_cast<char>(code - 0xFF01 + 0x21));
                text.remove_prefix(size);
                continue;
            }
            if (code == 0x3000) {
                out.push_back(' ');
                text.remove_prefix(size);
                continue;
            }
        }
        // Other characters, and malformed bytes one at a time, are copied unchanged.
        out.append(text.substr(0, size));
        text.remove_prefix(size);
    }
    return out;
}

int32_t textToInt(std::string_view input) {
    std::string storage;
    std::string_view s = skipSpace(narrowed(input, storage));
    const bool negative = takeSign(s);
    int64_t value = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (char c : s) {
        if (!isDigit(c)) {
            break;
        }
        // Clamping at every digit keeps the product far inside 64 bits, however long the digit run
        // is.
        value = std::min(limit, value * 10 + (c - '0'));
    }
    // The limit is 2147483648, which fits in 32 bits only when negated, so a positive value stops
    // one lower.
    value = negative ? -value : std::min(value, limit - 1);
    return static_cast<int32_t>(value);
}

double textToNumber(std::string_view input) {
    std::string storage;
    std::string_view s = skipSpace(narrowed(input, storage));
    const bool negative = takeSign(s);
    size_t length = countDigits(s, 0);
    // Counts digits on both sides of the point, so ".5" and "5." are read while "." alone gives 0.
    size_t mantissaDigits = length;
    if (length < s.size() && s[length] == '.') {
        const size_t fraction = countDigits(s, length + 1);
        mantissaDigits += fraction;
        length += 1 + fraction;
    }
    if (mantissaDigits == 0) {
        return 0;
    }
    if (length < s.size() && (s[length] == 'e' || s[length] == 'E')) {
        size_t at = length + 1;
        if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
            ++at;
        }
        const size_t exponentDigits = countDigits(s, at);
        // The exponent is taken only if it has digits: "2e+" and "2em" both read as 2.
        if (exponentDigits > 0) {
            length = at + exponentDigits;
        }
    }
    double value = 0;
    std::from_chars(s.data(), s.data() + length, value); // out of range leaves 0 or gives ±huge: both fine
    return negative ? -value : value;
}

std::string numberToText(double value) {
    return shortestFixed(value);
}

std::string numberToText(double value, int significantDigits) {
    if (!std::isfinite(value) || significantDigits < 1) {
        return shortestFixed(value);
    }
    char buffer[64];
    // Rounds through scientific text, whose precision counts the digits after the first, hence the
    // minus one. With 13 digits 0.30000000000000004 becomes "3.000000000000e-01", reads back as
    // 0.3 and is written "0.3".
    std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, value);
    double rounded = 0;
    std::from_chars(buffer, buffer + std::char_traits<char>::length(buffer), rounded);
    return shortestFixed(rounded);
}

std::string floatToText(float value) {
    return shortestFixed(value);
}

std::optional<int64_t> readWholeNumber(std::string_view text, int64_t minimum, int64_t maximum) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

} // namespace text
