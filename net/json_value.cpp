/*
 * Writes and reads the members of a JSON object by key or by 1-based place, with the conversions
 * of json_node. Writes fail while there is no node, and the node is checked to be an object first,
 * because parse can leave another kind. Reads by key go through member; reads by place walk the
 * members in order.
 */
#include "net/json_value.h"

#include <nlohmann/json.hpp>

namespace net {

using Json = nlohmann::ordered_json;

bool JsonValue::set(std::string_view key, std::string_view value) {
    return set(key, value, JsonType::String);
}

// An existing key keeps its place and takes the new value; a new key goes at the end. The text is
// converted first, so a refused type adds no key.
bool JsonValue::set(std::string_view key, std::string_view value, JsonType type) {
    Json typed;
    Json* object = mutableNode();
    if (object == nullptr || !object->is_object() || !makeTypedJson(value, type, typed)) {
        return false;
    }
    (*object)[std::string(key)] = std::move(typed);
    return true;
}

bool JsonValue::setChild(std::string_view key, const JsonNode& child) {
    Json* object = mutableNode();
    if (object == nullptr || !object->is_object() || child.node() == nullptr) {
        return false;
    }
    (*object)[std::string(key)] = *child.node();
    return true;
}

// The pointer leads into the own node and must not be kept once that node is changed or replaced.
const Json* JsonValue::member(std::string_view key) const {
    const Json* object = node();
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    const auto found = object->find(std::string(key));
    return found == object->end() ? nullptr : &*found;
}

std::string JsonValue::get(std::string_view key) const {
    return jsonValueText(member(key));
}

// An absent member and a null both read as the empty text; the type tells them apart, Invalid
// against Null.
std::string JsonValue::get(std::string_view key, JsonType& type) const {
    const Json* found = member(key);
    type = jsonTypeOf(found);
    return jsonValueText(found);
}

std::string JsonValue::getAt(size_t index, JsonType& type, std::string& key) const {
    const Json* object = node();
    if (object == nullptr || !object->is_object() || index < 1 || index > object->size()) {
        type = JsonType::Invalid;
        key.clear();
        return {};
    }
    auto it = object->begin();
    // The engine's object iterators refuse + n, so this steps member by member; to read a whole
    // object, members() walks it just once.
    std::advance(it, static_cast<std::ptrdiff_t>(index - 1));
    key = it.key();
    type = jsonTypeOf(&*it);
    return jsonValueText(&*it);
}

bool JsonValue::getChild(std::string_view key, JsonNode& target) const {
    const Json* found = member(key);
    return found != nullptr && target.attachIfFits(*found);
}

bool JsonValue::getChildAt(size_t index, JsonNode& target) const {
    const Json* object = node();
    if (object == nullptr || !object->is_object() || index < 1 || index > object->size()) {
        return false;
    }
    auto it = object->begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index - 1));
    return target.attachIfFits(*it);
}

int JsonValue::members(std::vector<std::string>& keys, std::vector<std::string>& texts,
                       std::vector<JsonType>& types) const {
    const Json* object = node();
    if (object == nullptr || !object->is_object()) {
        return -1;
    }
    keys.clear();
    texts.clear();
    types.clear();
    // An explicit iterator is used because a plain loop over the object yields values without
    // their keys.
    for (auto it = object->begin(); it != object->end(); ++it) {
        keys.push_back(it.key());
        texts.push_back(jsonValueText(&*it));
        types.push_back(jsonTypeOf(&*it));
    }
    return static_cast<int>(keys.size());
}

} // namespace net
