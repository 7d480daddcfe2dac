/*
 * Maps between texts, type codes and the JSON engine's nodes, and holds the one node a JSON object
 * owns. Texts enter through makeTypedJson or parse and leave through jsonValueText or toText. The
 * kind is fixed at construction, but a new object has no node until reset, parse, attachIfFits or
 * an assignment supplies one. That node may be of another kind, so callers test it before using it
 * as an object or array.
 */
#include "net/json_node.h"

#include "net/json_reader.h"
#include "text/number.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

namespace net {
namespace {

using Json = nlohmann::ordered_json;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text's leading integer (full-width forms narrowed, blanks skipped, optional sign), held within
// [low, high]; no leading digits gives 0.
template <typename Integer>
Integer leadingInteger(std::string_view input, Integer low, Integer high) {
    const std::string narrow = text::narrowFullWidth(input);
    std::string_view s = narrow;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
        s.remove_prefix(1);
    }
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Magnitudes up to 2^64 - 1 are exact; beyond that every value is held at the end of the range anyway.
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; !s.empty() && isDigit(s.front()); s.remove_prefix(1)) {
        const auto digit = static_cast<uint64_t>(s.front() - '0');
        // Tested before multiplying: with 1844674407370955161 so far, a digit 5 still fits and
        // gives 2^64 - 1, while a 6 sets overflow.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            overflow = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        if constexpr (std::is_signed_v<Integer>) {
            // Negating low itself would overflow, so it is negated one step short: for int64_t,
            // 9223372036854775807 + 1 gives 9223372036854775808 in unsigned form.
            const auto lowMagnitude = static_cast<uint64_t>(-(low + 1)) + 1;
            return overflow || magnitude >= lowMagnitude
                       ? low
                       : static_cast<Integer>(-static_cast<int64_t>(magnitude));
        } else {
            // A negative number for an unsigned type is held at the low end: "-5" gives 0.
            return magnitude == 0 ? 0 : low;
        }
    }
    return overflow || magnitude >= static_cast<uint64_t>(high) ? high : static_cast<Integer>(magnitude);
}

Json emptyNodeOf(JsonType kind) {
    return kind == JsonType::Array ? Json::array() : Json::object();
}

} // namespace

JsonType jsonTypeOf(const Json* node) {
    if (node == nullptr) {
        return JsonType::Invalid;
    }
    switch (node->type()) {
    case Json::value_t::null:
        return JsonType::Null;
    case Json::value_t::boolean:
        return JsonType::Boolean;
    case Json::value_t::string:
        return JsonType::String;
    case Json::value_t::number_integer: {
        const auto value = node->get<int64_t>();
        const bool fits32 =
            value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
        return fits32 ? JsonType::Int32 : JsonType::Int64;
    }
    // The engine's parser stores non-negative integers as unsigned, so a parsed 5 comes here and
    // reports Int32, and 3000000000 reports Int64. UInt32 is never reported, even for a node made
    // with that code.
    case Json::value_t::number_unsigned: {
        const auto value = node->get<uint64_t>();
        if (value <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return JsonType::Int32;
        }
        return value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? JsonType::Int64
                                                                                   : JsonType::UInt64;
    }
    case Json::value_t::number_float:
        return JsonType::Float;
    case Json::value_t::object:
        return JsonType::Object;
    case Json::value_t::array:
        return JsonType::Array;
    default:
        return JsonType::Invalid;
    }
}

std::string jsonValueText(const Json* node) {
    switch (jsonTypeOf(node)) {
    case JsonType::Boolean:
        return node->get<bool>() ? "true" : "";
    case JsonType::String:
        return node->get_ref<const std::string&>();
    case JsonType::Int32:
    case JsonType::Int64:
    case JsonType::UInt32:
    case JsonType::UInt64:
        // Chosen by how the number is stored, not by its type code: 18446744073709551615 does not
        // fit int64_t and must be read as unsigned.
        return node->is_number_unsigned() ? std::to_string(node->get<uint64_t>())
                                          : std::to_string(node->get<int64_t>());
    case JsonType::Float:
        return text::numberToText(node->get<double>(), 13);
    case JsonType::Object:
    case JsonType::Array:
        // Strings may hold bytes that are not UTF-8, since makeTypedJson stores them unchecked;
        // replace substitutes such bytes where the default handler would throw.
        return node->dump(-1, ' ', false, Json::error_handler_t::replace);
    default:
        return {};
    }
}

bool makeTypedJson(std::string_view value, JsonType type, Json& out) {
    using std::numeric_limits;
    switch (type) {
    case JsonType::Null:
        out = nullptr;
        return true;
    case JsonType::Boolean:
        // Any non-empty text is true, even "0" or "false"; the empty text is false, matching how
        // jsonValueText writes false.
        out = !value.empty();
        return true;
    case JsonType::String:
        out = std::string(value);
        return true;
    case JsonType::Int32:
        out = text::textToInt(value);
        return true;
    case JsonType::Float:
        out = text::textToNumber(value);
        return true;
    case JsonType::Int64:
        out = leadingInteger<int64_t>(value, numeric_limits<int64_t>::min(), numeric_limits<int64_t>::max());
        return true;
    case JsonType::UInt32:
        out = leadingInteger<uint32_t>(value, 0, numeric_limits<uint32_t>::max());
        return true;
    case JsonType::UInt64:
        out = leadingInteger<uint64_t>(value, 0, numeric_limits<uint64_t>::max());
        return true;
    // Object, Array and Invalid end here with out untouched; containers are added through setChild
    // and appendChild.
    default:
        return false;
    }
}

JsonNode::JsonNode(JsonType kind) : kind_(kind) {}

JsonNode::~JsonNode() = default;

JsonNode::JsonNode(const JsonNode& other)
    : kind_(other.kind_), node_(other.node_ ? std::make_unique<Json>(*other.node_) : nullptr) {}

// The target keeps its own kind, even when other is of a different one; only the node is copied.
JsonNode& JsonNode::operator=(const JsonNode& other) {
    if (this != &other) {
        node_ = other.node_ ? std::make_unique<Json>(*other.node_) : nullptr;
    }
    return *this;
}

JsonNode::JsonNode(JsonNode&& other) noexcept = default;
JsonNode& JsonNode::operator=(JsonNode&& other) noexcept {
    node_ = std::move(other.node_);
    return *this;
}

void JsonNode::reset() {
    node_ = std::make_unique<Json>(emptyNodeOf(kind_));
}

// The result is not compared with the kind: parsing "[1]" into an object holder succeeds, and its
// member calls then fail.
bool JsonNode::parse(std::string_view text) {
    node_.reset();
    Json parsed;
    if (!readOrderedJson(text, parsed)) {
        return false;
    }
    node_ = std::make_unique<Json>(std::move(parsed));
    return true;
}

void JsonNode::clear() {
    node_.reset();
}

bool JsonNode::attachIfFits(const Json& node) {
    if (jsonTypeOf(&node) != kind_) {
        return false;
    }
    // The copy is complete before the old node is released, so the argument may lie inside the
    // tree being replaced.
    node_ = std::make_unique<Json>(node);
    return true;
}

std::string JsonNode::toText() const {
    return node_ ? node_->dump(-1, ' ', false, Json::error_handler_t::replace) : std::string();
}

size_t JsonNode::size() const {
    // Strings and numbers are excluded because the engine's own size() gives 1 for them.
    return node_ && node_->is_structured() ? node_->size() : 0;
}

} // namespace net
