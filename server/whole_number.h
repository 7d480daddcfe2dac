#pragma once
// The one strict reading of a whole number in the server's inputs (options, parameters, headers,
// stored settings): optional minus, decimal digits, nothing else.

#include <cstdint>
#include <optional>
#include <string_view>

namespace server {

// The number when the whole text is one within [minimum, maximum]; nothing otherwise.
std::optional<int64_t> readWholeNumber(std::string_view text, int64_t minimum, int64_t maximum);

} // namespace server
