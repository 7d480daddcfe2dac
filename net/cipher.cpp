/*
 * Ciphers, hex forms and escapes work on raw bytes held in strings, with no state kept between
 * calls. None of them reports bad input: a character that is not a hex digit ends a number early,
 * and a broken escape is copied as it stands. hexToBytes undoes bytesToHex, and rc4 undoes itself
 * under the same key.
 */
#include "net/cipher.h"

#include <array>

namespace net {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool needsEscape(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) {
        return true;
    }
    static constexpr std::string_view kUnsafe = "\"#%/<>?[\\]^`{|}";
    return kUnsafe.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string rc4(std::string_view data, std::string_view key) {
    if (key.empty()) {
        return std::string(data);
    }
    std::array<unsigned char, 256> s{};
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<unsigned char>(i);
    }
    // The key, repeated when short, only shuffles the table; each step is a swap, so every value
    // from 0 to 255 stays in it once.
    unsigned j = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::string out(data);
    unsigned a = 0;
    unsigned b = 0;
    // Each byte is XORed with a table value that depends on the key and the position alone, so a
    // second pass restores the data. The swap must stay ahead of the lookup, or the two ends no
    // longer agree.
    for (char& byte : out) {
        a = (a + 1) & 0xFF;
        b = (b + s[a]) & 0xFF;
        std::swap(s[a], s[b]);
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ s[(s[a] + s[b]) & 0xFF]);
    }
    return out;
}

std::string bytesToHex(std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Unsigned, so that bytes from 0x80 up give an index of 8 to 15 and not a negative one
        // where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kHexDigits[byte >> 4]);
        hex.push_back(kHexDigits[byte & 0x0F]);
    }
    return hex;
}

std::string hexToBytes(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2 + 1);
    for (size_t i = 0; i < hex.size(); i += 2) {
        // A bad pair still gives a byte, so n characters give (n + 1) / 2 bytes: ABC gives AB and
        // 0C, G1 gives 00, 1G gives 01.
        bytes.push_back(static_cast<char>(hexValue(hex.substr(i, 2)) & 0xFF));
    }
    return bytes;
}

uint64_t hexValue(std::string_view hex) {
    uint64_t value = 0;
    for (char c : hex) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            break;
        }
        // Past 16 digits the highest ones fall off and the low 64 bits remain.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

std::string urlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign is escaped too, so a literal %41 leaves as %2541 and urlUnescape gives
        // back %41, not A.
        if (needsEscape(byte)) {
            out.push_back('%');
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string urlUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
            hexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Without a zero byte the whole view comes back. The result points into the caller's bytes, which
// must outlive it.
std::string_view untilZero(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

} // namespace net
