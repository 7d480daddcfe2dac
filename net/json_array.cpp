/*
 * Builds and reads a JSON array through the conversions of json_node. A new object has no node, so
 * appends fail until, say, reset or parse supplies one; since parse accepts any JSON, the array
 * check comes before each access.
 */
#include "net/json_array.h"

#include <nlohmann/json.hpp>

namespace net {

using Json = nlohmann::ordered_json;

bool JsonArray::append(std::string_view value) {
    return append(value, JsonType::String);
}

// The value is converted before the array grows, so a refused type such as Object leaves the array
// unchanged.
bool JsonArray::append(std::string_view value, JsonType type) {
    Json typed;
    Json* array = mutableNode();
    if (array == nullptr || !array->is_array() || !makeTypedJson(value, type, typed)) {
        return false;
    }
    array->push_back(std::move(typed));
    return true;
}

bool JsonArray::appendChild(const JsonNode& child) {
    Json* array = mutableNode();
    if (array == nullptr || !array->is_array() || child.node() == nullptr) {
        return false;
    }
    array->push_back(*child.node());
    return true;
}

// Refusing index 0 here keeps index - 1 from wrapping; index 1 is the first element.
const Json* JsonArray::element(size_t index) const {
    const Json* array = node();
    if (array == nullptr || !array->is_array() || index < 1 || index > array->size()) {
        return nullptr;
    }
    return &(*array)[index - 1];
}

std::string JsonArray::getAt(size_t index) const {
    return jsonValueText(element(index));
}

std::string JsonArray::getAt(size_t index, JsonType& type) const {
    const Json* found = element(index);
    type = jsonTypeOf(found);
    return jsonValueText(found);
}

bool JsonArray::getChildAt(size_t index, JsonNode& target) const {
    const Json* found = element(index);
    return found != nullptr && target.attachIfFits(*found);
}

// With -1 both lists keep their old contents; an empty array clears them and gives 0.
int JsonArray::elements(std::vector<std::string>& texts, std::vector<JsonType>& types) const {
    const Json* array = node();
    if (array == nullptr || !array->is_array()) {
        return -1;
    }
    texts.clear();
    types.clear();
    for (const Json& item : *array) {
        texts.push_back(jsonValueText(&item));
        types.push_back(jsonTypeOf(&item));
    }
    return static_cast<int>(texts.size());
}

} // namespace net
