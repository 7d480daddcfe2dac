#pragma once
// Profile (INI) file semantics over a file's text: "[section]" header lines and "key=value" lines.
// Section and key names match without regard to ASCII case and surrounding blanks; the first match wins.
// The caller reads and writes the file (and converts its encoding); these functions only see text.

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The value of `key` in `section`, blanks around it trimmed and one pair of enclosing double quotes
// removed; nothing when the section or the key is missing.
std::optional<std::string> iniLookup(std::string_view content, std::string_view section,
                                     std::string_view key);

// The content with key=value set in section: an existing key line is replaced, a missing key is added
// after the section's last entry, a missing section is appended at the end. Every other line is kept
// byte for byte. New lines follow the content's line ends (`newline` when it has none yet).
std::string iniAssign(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value, std::string_view newline = "\r\n");

} // namespace text
