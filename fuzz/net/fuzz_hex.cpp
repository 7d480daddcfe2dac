// The hexadecimal forms: any text reads without harm, and bytes survive the round trip.
#include "net/cipher.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = net::hexToBytes(text);
    if (bytes.size() != (size + 1) / 2) {
        __builtin_trap();
    }
    (void)net::hexValue(text);
    if (net::hexToBytes(net::bytesToHex(text)) != text) {
        __builtin_trap();
    }
    return 0;
}
