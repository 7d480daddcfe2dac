#include "server/whole_number.h"

#include <charconv>

namespace server {

std::optional<int64_t> readWholeNumber(std::string_view text, int64_t minimum, int64_t maximum) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

} // namespace server
