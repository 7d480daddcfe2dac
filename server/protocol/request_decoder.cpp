/*
 * Sorts a POST body by its prefix and turns a call body into an envelope. decodeCall strips the
 * prefix and the outer hex, tries the candidate keys in turn until the deciphered bytes read as
 * upper-case hex, then undoes that hex, the fixed-key cipher and the URL escaping, and hands the
 * text to parseEnvelope. Nothing is kept between calls; failures come back as a CallError or
 * false.
 */
#include "server/protocol/request_decoder.h"

#include "net/cipher.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace server {
namespace {

// The digits are counted but not converted to a number, so even 20 of them cannot overflow here.
constexpr size_t kMaxTimestampDigits = 20;
// Bytes deciphered with each candidate key before the whole body is: enough to tell the right key.
constexpr size_t kProbeBytes = 32;
constexpr int kMaxRand = 9999;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool isUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Empty text passes, so a caller that needs digits has to check for that itself, as decodeCall
// does.
bool isHexText(std::string_view text, bool upperOnly) {
    for (char c : text) {
        if (upperOnly ? !isUpperHexDigit(c) : !isHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// Text may carry leading zeros ("0042" gives 42), but a sign, a space or a fifth character fails.
// `out` is written only on success.
bool readRand(const nlohmann::json& value, int& out) {
    if (value.is_string()) {
        const auto& digits = value.get_ref<const std::string&>();
        if (digits.empty() || digits.size() > 4) {
            return false;
        }
        int number = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                return false;
            }
            number = number * 10 + (c - '0');
        }
        out = number;
        return true;
    }
    // Compared at 64 bits before the cast, so 4294967297 is refused instead of wrapping to 1.
    // Negative and fractional numbers are not unsigned and fail too.
    if (value.is_number_unsigned() && value.get<uint64_t>() <= kMaxRand) {
        out = static_cast<int>(value.get<uint64_t>());
        return true;
    }
    return false;
}

bool readText(const nlohmann::json& value, std::string& out) {
    if (value.is_string()) {
        out = value.get<std::string>();
        return true;
    }
    // An integer becomes its decimal text, so 12 and "12" give the same result.
    if (value.is_number_integer()) {
        out = value.dump();
        return true;
    }
    return false;
}

} // namespace

BodyKind classifyBody(std::string_view body) {
    // Tested before the call prefix, which is the start of this one: the other way round, each key
    // request would pass for a call.
    if (body.starts_with(kKeyRequestPrefix)) {
        const auto digits = body.substr(kKeyRequestPrefix.size());
        const bool allDigits =
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        return !digits.empty() && digits.size() <= kMaxTimestampDigits && allDigits ? BodyKind::KeyRequest
                                                                                    : BodyKind::Unknown;
    }
    return body.starts_with(kCallPrefix) ? BodyKind::Call : BodyKind::Unknown;
}

bool parseEnvelope(std::string_view json, Envelope& envelope) {
    // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
    // fails the next check.
    const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) {
        return false;
    }
    const auto rand = document.find("rand");
    const auto function = document.find("funname");
    const auto appId = document.find("appid");
    const auto params = document.find("param");
    if (rand == document.end() || function == document.end() || appId == document.end()) {
        return false;
    }
    // Filled aside and moved out at the end, so a failure halfway leaves the caller's envelope as
    // it was.
    Envelope read;
    if (!readRand(*rand, read.rand) || !function->is_string() || !readText(*appId, read.appId)) {
        return false;
    }
    read.function = function->get<std::string>();
    if (read.function.empty()) {
        return false;
    }
    if (params != document.end()) {
        if (!params->is_array()) {
            return false;
        }
        for (const auto& param : *params) {
            if (!param.is_string()) {
                return false;
            }
            read.params.push_back(param.get<std::string>());
        }
    }
    envelope = std::move(read);
    return true;
}

DecodedCall decodeCall(std::string_view body, const std::vector<std::string>& keys,
                       std::string_view fixedKey) {
    DecodedCall decoded;
    const auto hex = body.starts_with(kCallPrefix) ? body.substr(kCallPrefix.size()) : std::string_view();
    if (hex.empty() || hex.size() % 2 != 0 || !isHexText(hex, false)) {
        decoded.error = CallError::NotHex;
        return decoded;
    }
    const std::string outer = net::hexToBytes(hex);
    for (const auto& key : keys) {
        // A wrong key gives an upper-case hex digit about once in 16 bytes, so 32 in a row by
        // chance is about 1 in 2^128. The cheap probe spares deciphering a long body with each
        // wrong key.
        if (!isHexText(net::rc4(std::string_view(outer).substr(0, kProbeBytes), key), true)) {
            continue;
        }
        const std::string middle = net::rc4(outer, key);
        if (middle.size() % 2 != 0 || !isHexText(middle, true)) {
            continue;
        }
        // From here the key counts as found: a bad envelope is reported with the key set, and the
        // remaining keys are not tried.
        decoded.key = key;
        const std::string escaped = net::rc4(net::hexToBytes(middle), fixedKey);
        decoded.error = parseEnvelope(net::urlUnescape(escaped), decoded.envelope) ? CallError::None
                                                                                   : CallError::BadEnvelope;
        return decoded;
    }
    decoded.error = CallError::NoMatchingKey;
    return decoded;
}

} // namespace server
