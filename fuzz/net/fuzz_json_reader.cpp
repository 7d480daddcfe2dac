// The client's linear-time JSON reader against the engine's own parse: whatever it reads is what the
// engine reads, members in the same order; what it refuses the engine refuses too, unless the text
// nests deeper than the reader allows.
#include "net/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

// Brackets outside strings, counted as the text goes.
bool nestsDeeperThan(std::string_view text, size_t limit) {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false; // the character after a backslash, a quote too, stays in the string
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if ((c == '{' || c == '[') && ++depth > limit) {
            return true;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::string dumped(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::ordered_json read;
    const bool accepted = net::readOrderedJson(text, read);
    const auto engine = nlohmann::ordered_json::parse(text, nullptr, false);
    if (accepted && (engine.is_discarded() || dumped(engine) != dumped(read))) {
        __builtin_trap();
    }
    if (!accepted && !engine.is_discarded() && !nestsDeeperThan(text, net::kMaxJsonNestingDepth)) {
        __builtin_trap();
    }
    return 0;
}
