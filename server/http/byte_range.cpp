/*
 * Reads a Range header against the size of a body and writes the matching Content-Range. A form it
 * does not accept falls back to the whole body, while a well-formed range that selects no byte is
 * unsatisfiable. A returned part keeps first <= last < sizeBytes, so its length is last - first +
 * 1.
 */
#include "server/http/byte_range.h"

#include "text/number.h"

#include <optional>

namespace server {
namespace {

std::optional<uint64_t> readByteNumber(std::string_view text) {
    const auto value = text::readWholeNumber(text, 0, INT64_MAX);
    return value ? std::optional<uint64_t>(static_cast<uint64_t>(*value)) : std::nullopt;
}

} // namespace

ByteRange parseByteRange(std::string_view header, uint64_t sizeBytes) {
    ByteRange whole;
    constexpr std::string_view kUnit = "bytes=";
    if (!header.starts_with(kUnit)) {
        return whole;
    }
    const std::string_view rangeText = header.substr(kUnit.size());
    const size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos || rangeText.find(',') != std::string_view::npos) {
        return whole;
    }
    const auto first = readByteNumber(rangeText.substr(0, dash));
    const std::string_view lastText = rangeText.substr(dash + 1);
    const auto last = readByteNumber(lastText);
    ByteRange range;
    range.kind = ByteRange::Kind::Part;
    if (!first) {
        // A suffix: the last N bytes.
        if (dash != 0 || !last) {
            return whole;
        }
        if (*last == 0 || sizeBytes == 0) {
            return ByteRange{ByteRange::Kind::Unsatisfiable};
        }
        // Of 1000 bytes, "-200" gives 800 to 999. "-5000" asks for more than there is and starts
        // at 0, which also keeps the unsigned subtraction from wrapping.
        range.first = *last >= sizeBytes ? 0 : sizeBytes - *last;
        range.last = sizeBytes - 1;
        return range;
    }
    if (!lastText.empty() && (!last || *last < *first)) {
        return whole;
    }
    // Catches an empty body too, so sizeBytes - 1 below cannot wrap.
    if (*first >= sizeBytes) {
        return ByteRange{ByteRange::Kind::Unsatisfiable};
    }
    range.first = *first;
    // Of 1000 bytes, "900-" and "900-5000" both end at 999, "900-949" at 949.
    range.last = lastText.empty() || *last >= sizeBytes ? sizeBytes - 1 : *last;
    return range;
}

std::string contentRange(const ByteRange& range, uint64_t sizeBytes) {
    const std::string size = "/" + std::to_string(sizeBytes);
    if (range.kind != ByteRange::Kind::Part) {
        return "bytes *" + size;
    }
    return "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + size;
}

} // namespace server
