#pragma once
// Character-level views of UTF-8 texts: wherever the system speaks of characters (the second character
// of a plan name, the last three characters of an issue) it means characters, not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Byte length of the character that starts the text (1 for a malformed lead byte, 0 for an empty text).
size_t utf8CharSize(std::string_view text);

// Number of characters.
size_t utf8Length(std::string_view text);

// The characters [first, first + count) (0-based); clipped to the text.
std::string utf8Mid(std::string_view text, size_t first, size_t count);

// The last `count` characters, or the whole text when it is shorter.
std::string utf8Right(std::string_view text, size_t count);

// The code point of the character that starts the text (its first byte for a malformed one, 0 for an
// empty text).
char32_t utf8CodePoint(std::string_view text);

// Whether a terminal gives the character two columns: the CJK characters and punctuation (U+2E80 on).
bool isWideCharacter(char32_t point);

// The columns the text takes in a terminal: two for each wide character, one for every other.
size_t displayColumns(std::string_view text);

} // namespace text
