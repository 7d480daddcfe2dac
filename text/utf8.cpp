#include "text/utf8.h"

namespace text {

size_t utf8CharSize(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t size = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        size = 4;
    } else if (lead >= 0xE0) {
        size = lead < 0xF0 ? 3 : 1;
    } else if (lead >= 0xC0) {
        size = 2;
    }
    // A character cut off by the end of the text counts as a single byte, which also keeps the
    // loop below within bounds.
    if (size > text.size()) {
        return 1;
    }
    for (size_t i = 1; i < size; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return size;
}

size_t utf8Length(std::string_view text) {
    size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(utf8CharSize(text));
        ++count;
    }
    return count;
}

std::string utf8Mid(std::string_view text, size_t first, size_t count) {
    for (size_t i = 0; i < first && !text.empty(); ++i) {
        text.remove_prefix(utf8CharSize(text));
    }
    size_t bytes = 0;
    for (size_t i = 0; i < count && bytes < text.size(); ++i) {
        bytes += utf8CharSize(text.substr(bytes));
    }
    return std::string(text.substr(0, bytes));
}

std::string utf8Right(std::string_view text, size_t count) {
    const size_t length = utf8Length(text);
    // With 5 characters and a count of 3, the copy starts at character 2.
    return length <= count ? std::string(text) : utf8Mid(text, length - count, count);
}

char32_t utf8CodePoint(std::string_view text) {
    constexpr unsigned kContinuationBits = 6;
    const size_t size = utf8CharSize(text);
    if (size == 0) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    char32_t point = size == 1 ? lead : lead & (0x3F >> (size - 1));
    for (size_t i = 1; i < size; ++i) {
        point = (point << kContinuationBits) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    return point;
}

bool isWideCharacter(char32_t point) {
    constexpr char32_t kFirstWide = 0x2E80;
    return point >= kFirstWide;
}

size_t displayColumns(std::string_view text) {
    size_t columns = 0;
    while (!text.empty()) {
        columns += isWideCharacter(utf8CodePoint(text)) ? 2 : 1;
        text.remove_prefix(utf8CharSize(text));
    }
    return columns;
}

} // namespace text
