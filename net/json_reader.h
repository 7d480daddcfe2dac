#pragma once
// Reading a JSON text into an ordered node in time linear in the text. The engine's own parse of an
// ordered object looks every new key up among the members before it, so an answer with many members
// took quadratic time; here each open object keeps an index of its keys.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace net {

// Deeper documents are refused: serialising and copying a node recurse once per level.
inline constexpr size_t kMaxJsonNestingDepth = 256;

// Parses one JSON text (RFC 8259, surrounding blanks allowed). Members keep the order of the text; a
// repeated key keeps its first place and takes the last value. False, and `out` untouched, for a text
// that is not JSON or nests deeper than kMaxJsonNestingDepth.
bool readOrderedJson(std::string_view text, nlohmann::ordered_json& out);

} // namespace net
