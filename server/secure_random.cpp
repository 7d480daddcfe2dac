#include "server/secure_random.h"

#include <openssl/rand.h>

namespace server {
namespace {

std::optional<uint32_t> randomWord() {
    unsigned char bytes[4];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return std::nullopt;
    }
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}

} // namespace

std::optional<std::string> randomText(size_t count, const std::string& alphabet) {
    if (alphabet.empty() || alphabet.size() > 256) {
        return std::nullopt;
    }
    // Bytes at or above the largest multiple of the alphabet's size are drawn again, so every character
    // is equally likely; the bytes come in blocks, one call to the source for most texts.
    const unsigned limit = 256 - 256 % static_cast<unsigned>(alphabet.size());
    std::string text;
    text.reserve(count);
    unsigned char block[64];
    while (text.size() < count) {
        if (RAND_bytes(block, sizeof block) != 1) {
            return std::nullopt;
        }
        for (unsigned char byte : block) {
            if (byte < limit && text.size() < count) {
                text += alphabet[byte % alphabet.size()];
            }
        }
    }
    return text;
}

std::optional<int32_t> randomSeedBase() {
    for (;;) {
        const auto word = randomWord();
        if (!word) {
            return std::nullopt;
        }
        const auto value = static_cast<int32_t>(*word & 0x7FFF'FFFFu);
        if (value != 0) {
            return value;
        }
    }
}

} // namespace server
