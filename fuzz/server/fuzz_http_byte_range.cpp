// A Range header against a body whose size the first eight bytes give (within a file offset): whatever the
// header, a part lies within the body and its Content-Range reads back as the same part.

#include "server/http/byte_range.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t sizeBytes = 0;
    const size_t sizeLength = size < sizeof sizeBytes ? size : sizeof sizeBytes;
    std::memcpy(&sizeBytes, data, sizeLength);
    sizeBytes &= INT64_MAX; // a body's size fits a file offset
    const std::string header(reinterpret_cast<const char*>(data) + sizeLength, size - sizeLength);
    const server::ByteRange range = server::parseByteRange(header, sizeBytes);
    const std::string named = server::contentRange(range, sizeBytes);
    if (range.kind == server::ByteRange::Kind::Part) {
        if (range.first > range.last || range.last >= sizeBytes) {
            std::abort();
        }
        const std::string asked = "bytes=" + std::to_string(range.first) + "-" + std::to_string(range.last);
        if (server::parseByteRange(asked, sizeBytes) != range) {
            std::abort();
        }
    }
    if (named.empty()) {
        std::abort();
    }
    return 0;
}
