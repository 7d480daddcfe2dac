#include "text/split.h"

#include <algorithm>

namespace text {

std::vector<std::string> splitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> fields;
    if (text.empty()) {
        return fields;
    }
    if (separator.empty()) {
        fields.emplace_back(text);
        return fields;
    }
    size_t start = 0;
    for (size_t hit = text.find(separator); hit != std::string_view::npos;
         hit = text.find(separator, start)) {
        fields.emplace_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
    // For "a,,b," the last comma has already ended "b" and start equals the size, so the fields
    // are "a", "" and "b".
    if (start < text.size()) {
        fields.emplace_back(text.substr(start));
    }
    return fields;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    // Inserted text is not searched again, so replacing "a" with "aa" ends.
    for (size_t hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, start)) {
        out.append(text.substr(start, hit - start)).append(to);
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::string asciiLowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    return lower;
}

} // namespace text
