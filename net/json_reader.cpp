#include "net/json_reader.h"

#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace net {
namespace {

using Json = nlohmann::ordered_json;

// Builds the document from the engine's parse events. Pointers into the tree stay valid while a
// container is open: only the innermost open container grows.
class OrderedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return add(nullptr) != nullptr; }
    bool boolean(bool value) { return add(value) != nullptr; }
    bool number_integer(number_integer_t value) { return add(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return add(value) != nullptr; }
    bool number_float(number_float_t value, const string_t&) { return add(value) != nullptr; }
    bool string(string_t& value) { return add(std::move(value)) != nullptr; }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(string_t& name) {
        open_.back().pendingKey = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Json& root() { return root_; }

private:
    struct Open {
        Json* container;
        std::string pendingKey;
        std::unordered_map<std::string, size_t> placeOfKey; // objects only
    };

    bool open(Json&& empty) {
        if (open_.size() >= kMaxJsonNestingDepth) {
            return false;
        }
        Json* added = add(std::move(empty));
        if (added == nullptr) {
            return false;
        }
        open_.push_back(Open{added, {}, {}});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    // Places a value where the parse stands: the root, the end of the open array, or the open object's
    // pending key.
    Json* add(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Open& current = open_.back();
        if (current.container->is_array()) {
            current.container->get_ref<Json::array_t&>().push_back(std::move(value));
            return &current.container->back();
        }
        auto& members = current.container->get_ref<Json::object_t&>();
        const auto [place, isNew] = current.placeOfKey.try_emplace(current.pendingKey, members.size());
        if (!isNew) {
            // The member map's own operator[] takes keys; reach the place through an iterator.
            Json& earlier = std::next(members.begin(), static_cast<std::ptrdiff_t>(place->second))->second;
            earlier = std::move(value);
            return &earlier;
        }
        members.emplace_back(std::move(current.pendingKey), std::move(value));
        return &members.back().second;
    }

    Json root_;
    std::vector<Open> open_;
};

} // namespace

bool readOrderedJson(std::string_view text, Json& out) {
    OrderedBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true)) {
        return false;
    }
    out = std::move(builder.root());
    return true;
}

} // namespace net
