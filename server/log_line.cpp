/*
 * Builds each log line whole in memory; control bytes are escaped before the newline is appended,
 * so the only raw line end is the last byte.
 */
#include "server/log_line.h"

namespace server {

std::string withControlsEscaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because UTF-8 bytes can be negative as char and would pass for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

void logLine(std::FILE* stream, std::string_view text) {
    std::string line = withControlsEscaped(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

} // namespace server
