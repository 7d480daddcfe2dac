#include "signing/release_statement.h"

#include "text/split.h"

#include <algorithm>
#include <charconv>

namespace signing {
namespace {

constexpr std::string_view kHeader = "ssc-release-statement-v1";
constexpr size_t kMaxAppNameBytes = 200;
constexpr size_t kMaxVersionBytes = 32;
constexpr size_t kSha256HexDigits = 64;
constexpr size_t kMaxLengthDigits = 12;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A length in the statement's form: no sign, no leading zero, within the cap.
std::optional<int64_t> readLength(std::string_view text) {
    if (text.empty() || text.size() > kMaxLengthDigits || text.front() == '0' ||
        !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value <= kMaxReleaseBytes ? std::optional<int64_t>(value) : std::nullopt;
}

// The value of the line "name=value" that `text` starts with; the line is consumed.
std::optional<std::string_view> takeLine(std::string_view& text, std::string_view name) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != '=') {
        return std::nullopt;
    }
    return line.substr(name.size() + 1);
}

} // namespace

bool isVersionText(std::string_view text) {
    if (text.empty() || text.size() > kMaxVersionBytes || !isDigit(text.front()) || !isDigit(text.back())) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dot = text[i] == '.';
        if (!dot && !isDigit(text[i])) {
            return false;
        }
        if (dot && text[i - 1] == '.') {
            return false;
        }
    }
    return true;
}

bool isSha256Hex(std::string_view text) {
    return text.size() == kSha256HexDigits && std::all_of(text.begin(), text.end(), isHexDigit);
}

bool isAppNameText(std::string_view text) {
    return !text.empty() && text.size() <= kMaxAppNameBytes &&
           std::none_of(text.begin(), text.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7f;
           });
}

std::optional<std::string> statementText(const ReleaseStatement& statement) {
    if (!isAppNameText(statement.appName) || !isVersionText(statement.version) || statement.lengthBytes < 1 ||
        statement.lengthBytes > kMaxReleaseBytes || !isSha256Hex(statement.sha256Hex)) {
        return std::nullopt;
    }
    std::string text(kHeader);
    text += "\napp=" + statement.appName;
    text += "\nversion=" + statement.version;
    text += "\nlength=" + std::to_string(statement.lengthBytes);
    text += "\nsha256=" + ::text::asciiLowerCase(statement.sha256Hex) + "\n";
    return text;
}

std::optional<ReleaseStatement> parseStatement(std::string_view text) {
    if (!text.starts_with(kHeader) || text.size() == kHeader.size() || text[kHeader.size()] != '\n') {
        return std::nullopt;
    }
    std::string_view rest = text.substr(kHeader.size() + 1);
    const auto app = takeLine(rest, "app");
    const auto version = takeLine(rest, "version");
    const auto length = takeLine(rest, "length");
    const auto sha256 = takeLine(rest, "sha256");
    if (!app || !version || !length || !sha256 || !rest.empty()) {
        return std::nullopt;
    }
    const auto lengthBytes = readLength(*length);
    // Upper case is accepted when a statement is built, but the written form is lower case only.
    if (!lengthBytes || ::text::asciiLowerCase(*sha256) != *sha256) {
        return std::nullopt;
    }
    ReleaseStatement statement{std::string(*app), std::string(*version), *lengthBytes, std::string(*sha256)};
    if (!statementText(statement)) {
        return std::nullopt;
    }
    return statement;
}

} // namespace signing
