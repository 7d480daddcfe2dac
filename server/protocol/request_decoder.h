#pragma once
// Reading the two kinds of POST body the client sends: the key request ("DATA=GETRAND?" and the
// client's Unix seconds) and the call ("DATA=" and hex(RC4(hex(RC4(escaped envelope, fixed key)),
// request key))). The body does not say which request key it used, so the call is tried against the
// caller's outstanding keys; only the right one turns the outer layer into upper-case hex digits.

#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr std::string_view kKeyRequestPrefix = "DATA=GETRAND?";
inline constexpr std::string_view kCallPrefix = "DATA=";

enum class BodyKind { KeyRequest, Call, Unknown };

// A key request is the prefix and 1 to 20 decimal digits; a call is "DATA=" and anything else.
BodyKind classifyBody(std::string_view body);

// The envelope of one call.
struct Envelope {
    int rand = 0;                    // 0 to 9999; rand × answerFactor is the key of the answer data
    std::string function;            // "funname"
    std::string appId;               // "appid"
    std::vector<std::string> params; // "param", in order; accessToken first where a function takes it
};

enum class CallError {
    None,
    NotHex,        // the text after "DATA=" is not an even number of hex digits
    NoMatchingKey, // none of the keys opens the outer layer
    BadEnvelope,   // a key opened it, but what is inside is not an envelope
};

struct DecodedCall {
    CallError error = CallError::None;
    std::string key; // the request key that opened the outer layer (set unless NotHex or NoMatchingKey)
    Envelope envelope;
};

// Deciphers a call body ("DATA=" included) with the first of `keys` that fits.
DecodedCall decodeCall(std::string_view body, const std::vector<std::string>& keys,
                       std::string_view fixedKey);

// Reads the envelope JSON: an object with "rand" (text of 0 to 9999), "funname" (non-empty text),
// "appid" (text) and "param" (an array of texts; absent means none). False for anything else.
bool parseEnvelope(std::string_view json, Envelope& envelope);

} // namespace server
