#pragma once
// The server's log lines: one event a line, on standard output (what happened) or standard error (what
// went wrong). Texts from outside (an upstream's answer, a row of a file, a file's name) reach the log
// through here: control characters are written as \xHH, so that no text can end a line early, forge
// another line or drive the terminal, and a NUL never cuts a message short.

#include <cstdio>
#include <string>
#include <string_view>

namespace server {

// The text with every control character (below 0x20, and 0x7F) written as \xHH.
std::string withControlsEscaped(std::string_view text);

// Writes the text escaped and a line end, and flushes.
void logLine(std::FILE* stream, std::string_view text);

} // namespace server
