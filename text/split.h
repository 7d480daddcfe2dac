#pragma once
// Small text operations the system's rules share: splitting server texts, trimming, replacing, and
// comparing names.

#include <string>
#include <string_view>
#include <vector>

namespace text {

// The system's one splitting rule for server texts: an empty text gives no fields; every separator ends
// a field (which may be empty); the rest after the last separator is a field only when it is not empty.
// UTF-8 never holds a separator inside a character, so the scan cannot split one.
std::vector<std::string> splitText(std::string_view text, std::string_view separator);

// The text without the spaces and tabs at its ends.
std::string_view trimBlanks(std::string_view text);

// Whether the texts are equal when ASCII letters are compared without regard to case (INI section and
// key names, CSV column names); other bytes must be equal.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Whether the text begins with the prefix by the same comparison (HTTP header names, URL schemes).
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);
// The text with its ASCII capitals made small; other bytes as they are (host names, hex digests).
std::string asciiLowerCase(std::string_view text);

// Replaces every occurrence of `from` with `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace text
