#pragma once
// The byte-exact pieces of the request envelope that client and server share: RC4, the hexadecimal
// forms and the URL escaping of the envelope text.

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// RC4 over the bytes of `data` with the bytes of `key`; enciphering and deciphering are the same.
// An empty key leaves the data as it is (RC4 has no schedule for it).
std::string rc4(std::string_view data, std::string_view key);

// Every byte as two upper-case hex digits, first byte first: {0, 10, 255} gives 000AFF.
std::string bytesToHex(std::string_view bytes);

// Reads pairs of characters (a lone last character on its own) as hexadecimal numbers and keeps the
// low eight bits of each: 000AFF and 000aff both give {0, 10, 255}.
std::string hexToBytes(std::string_view hex);

// The text read as an unsigned hexadecimal number, up to its first character that is not a hex digit.
uint64_t hexValue(std::string_view hex);

// Percent-escapes a UTF-8 text as the envelope needs it: every byte outside printable ASCII, and
// space " # % / < > ? [ \ ] ^ ` { | }, become %XX (upper-case hex); everything else stays.
std::string urlEscape(std::string_view text);

// Undoes percent escapes (%XX, either case); a '%' not followed by two hex digits stays as it is.
// '+' stays '+': the envelope is not form-encoded.
std::string urlUnescape(std::string_view text);

// The first part of a byte string up to (not including) its first zero byte.
std::string_view untilZero(std::string_view bytes);

} // namespace net
