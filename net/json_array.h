#pragma once
// A JSON array whose reads return text: the parameter list of the envelope.

#include "net/json_node.h"

#include <string>
#include <string_view>
#include <vector>

namespace net {

class JsonArray : public JsonNode {
public:
    JsonArray() : JsonNode(JsonType::Array) {}

    // Appends the text as a JSON string, or typed as JsonValue::set describes.
    bool append(std::string_view value);
    bool append(std::string_view value, JsonType type);
    // Appends a copy of the child's node; false when the child has none.
    bool appendChild(const JsonNode& child);

    // The index-th element's text (1-based); the empty text and Invalid when out of range.
    std::string getAt(size_t index) const;
    std::string getAt(size_t index, JsonType& type) const;
    // As JsonValue::getChild for the index-th element.
    bool getChildAt(size_t index, JsonNode& target) const;

    // Every element's text and type in order; the count, or -1 when the node is no array.
    int elements(std::vector<std::string>& texts, std::vector<JsonType>& types) const;

private:
    const nlohmann::ordered_json* element(size_t index) const;
};

} // namespace net
