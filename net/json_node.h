#pragma once
// The common part of the JSON value classes: one owned node of the JSON engine (nlohmann ordered_json)
// and the rule by which every read turns a node into text. Copies are deep, so no two objects ever
// share or release the same node.

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace net {

// Type codes of nodes as the classes report and accept them.
enum class JsonType : int {
    Invalid = -1, // no node, absent member, index out of range
    Null = 0,
    Boolean = 1,
    String = 2,
    Int32 = 3,
    Float = 4,
    Int64 = 5,
    Object = 6,
    Array = 7,
    UInt32 = 8,
    UInt64 = 9,
};

// The type code of a node; integers report the smallest of Int32, Int64, UInt64 that holds the value.
JsonType jsonTypeOf(const nlohmann::ordered_json* node);

// Node to text: true as "true", false as the empty text, a string as itself, integers in decimal,
// floating point with up to 13 significant digits and no exponent, objects and arrays serialised,
// null and no node as the empty text.
std::string jsonValueText(const nlohmann::ordered_json* node);

// The node a text stands for when written as the given type (see JsonValue::set); false for a code
// that names no scalar type.
bool makeTypedJson(std::string_view value, JsonType type, nlohmann::ordered_json& out);

class JsonNode {
public:
    virtual ~JsonNode();
    JsonNode(const JsonNode& other);
    JsonNode& operator=(const JsonNode& other);
    JsonNode(JsonNode&& other) noexcept;
    JsonNode& operator=(JsonNode&& other) noexcept;

    // Object for JsonValue and ServerAnswer, Array for JsonArray: the node kind a child must have to be
    // attached by getChild.
    JsonType kind() const { return kind_; }

    // Replaces the node with an empty one of the own kind.
    void reset();
    // Replaces the node with the parse of a JSON text; on failure no node is left and the result is false.
    bool parse(std::string_view text);
    // Drops the node.
    void clear();
    // Takes a copy of the node when it is of the own kind; otherwise false and nothing changes.
    bool attachIfFits(const nlohmann::ordered_json& node);

    // The node serialised as compact JSON; the empty text without a node.
    std::string toText() const;
    // Number of members or elements (0 for anything else).
    size_t size() const;
    JsonType type() const { return jsonTypeOf(node_.get()); }
    bool isEmpty() const { return node_ == nullptr; }
    const nlohmann::ordered_json* node() const { return node_.get(); }

protected:
    explicit JsonNode(JsonType kind);
    nlohmann::ordered_json* mutableNode() { return node_.get(); }

private:
    JsonType kind_;
    std::unique_ptr<nlohmann::ordered_json> node_;
};

} // namespace net
