#pragma once
// Digests written as lower-case hexadecimal: MD5 for seeds and the updater's temporary file name,
// SHA-256 for checking a downloaded executable.

#include <string>
#include <string_view>

namespace text {

// MD5 of the given bytes, 32 lower-case hex digits.
std::string md5Hex(std::string_view bytes);

// SHA-256 of the given bytes, 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

// SHA-256 of a file's content; the empty text when the file cannot be read.
std::string sha256HexOfFile(const std::string& path);

// SHA-256 of the whole content of an open file, read from its start without moving its offset (so the
// bytes digested are those of that very file, whatever its name points at by now); empty on failure.
std::string sha256HexOfDescriptor(int descriptor);

} // namespace text
