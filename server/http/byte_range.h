#pragma once
// The one Range form the server honours: a single range of bytes (RFC 9110, 14.1.2). Several ranges, or
// any other form, leave the answer whole, as a server may.

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// What a Range header asks of a body of `sizeBytes` bytes.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    uint64_t first = 0; // Part: first and last byte, inclusive
    uint64_t last = 0;

    bool operator==(const ByteRange&) const = default;
};

// Reads "bytes=N-", "bytes=N-M" and "bytes=-SUFFIX". No header, several ranges or a header of another
// form give the whole body; a range that starts at or beyond the end is unsatisfiable; a last byte
// beyond the end is the end.
ByteRange parseByteRange(std::string_view header, uint64_t sizeBytes);

// The Content-Range of a part ("bytes 0-99/1000") and of an unsatisfiable range ("bytes */1000").
std::string contentRange(const ByteRange& range, uint64_t sizeBytes);

} // namespace server
