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

std::optional<uint32_t> randomBelow(uint32_t bound) {
    // Words at or above the largest multiple of bound are drawn again, so every remainder is equally likely.
    const uint64_t span = uint64_t{1} << 32;
    const uint64_t limit = span - span % bound;
    for (;;) {
        const auto word = randomWord();
        if (!word) {
            return std::nullopt;
        }
        if (*word < limit) {
            return *word % bound;
        }
    }
}

std::optional<std::string> randomText(size_t count, const std::string& alphabet) {
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto index = randomBelow(static_cast<uint32_t>(alphabet.size()));
        if (!index) {
            return std::nullopt;
        }
        text += alphabet[*index];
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
