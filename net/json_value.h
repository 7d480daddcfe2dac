#pragma once
// A JSON object whose reads return text: how every envelope is built and every answer read.

#include "net/json_node.h"

#include <string>
#include <string_view>
#include <vector>

namespace net {

class JsonValue : public JsonNode {
public:
    JsonValue() : JsonNode(JsonType::Object) {}

    // Sets member `key` (replacing one of the same name, else appended) to the text as a JSON string.
    bool set(std::string_view key, std::string_view value);
    // Sets member `key` to the text read as the given type: Null, Boolean (true when the text is not
    // empty), String, Int32/Int64/UInt32/UInt64 (the text's leading integer, held within the type's
    // range), Float (the text's leading number). Other codes, or no object node: false, nothing added.
    bool set(std::string_view key, std::string_view value, JsonType type);
    // Sets member `key` to a copy of the child's node; false when the child has none.
    bool setChild(std::string_view key, const JsonNode& child);

    // The member's text (jsonValueText); the empty text when absent.
    std::string get(std::string_view key) const;
    std::string get(std::string_view key, JsonType& type) const;
    // The index-th member (1-based): its text, type and key.
    std::string getAt(size_t index, JsonType& type, std::string& key) const;

    // Attaches a copy of the member to `target` when the member is of the target's kind (an object into
    // a JsonValue, an array into a JsonArray); otherwise false and the target keeps its node.
    bool getChild(std::string_view key, JsonNode& target) const;
    bool getChildAt(size_t index, JsonNode& target) const;

    // Every member's key, text and type in member order; the count, or -1 when the node is no object.
    int members(std::vector<std::string>& keys, std::vector<std::string>& texts,
                std::vector<JsonType>& types) const;

private:
    const nlohmann::ordered_json* member(std::string_view key) const;
};

} // namespace net
