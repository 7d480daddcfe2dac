#pragma once
// The HTTP layer's fuzz targets read their input as header lines: "Name: value" separated by "\n" (a
// line without a colon is a name with an empty value), as a request's headers arrive parsed.

#include "server/http/http_exchange.h"

#include <string_view>

namespace fuzzhttp {

inline server::HttpFields headerFields(std::string_view text) {
    server::HttpFields fields;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            fields.emplace_back(std::string(line), "");
        } else {
            fields.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return fields;
}

} // namespace fuzzhttp
