#pragma once
// Conversions between the program's inner UTF-8 and GBK (code page 936), which appears only where its
// bytes are observable: seeds of plan names, the updater's temporary file name and the settings file.

#include <string>
#include <string_view>

namespace text {

// GBK bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD; nothing is dropped silently.
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK bytes. A character GBK cannot hold becomes '?', as the system conversion does;
// malformed UTF-8 bytes become '?' too.
std::string utf8ToGbk(std::string_view utf8);

} // namespace text
