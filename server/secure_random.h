#pragma once
// Numbers and texts from the operating system's strong random source (OpenSSL RAND_bytes). Every
// function reports a failure of the source instead of falling back to something weaker.

#include <cstdint>
#include <optional>
#include <string>

namespace server {

// `count` characters from `alphabet` (1 to 256 characters), each evenly distributed.
std::optional<std::string> randomText(size_t count, const std::string& alphabet);

// A random non-zero 31-bit number (1 to 2^31 - 1).
std::optional<int32_t> randomSeedBase();

} // namespace server
