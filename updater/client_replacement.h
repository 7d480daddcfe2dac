#pragma once
// The last step of an update: the downloaded file is checked, made executable and renamed over the
// client's executable in the same directory, so that the client is either the old one or the complete
// new one, never a mixture.

#include <cstdint>
#include <string>

namespace updater {

enum class DownloadCheck { Good, WrongLength, WrongDigest };

// The file must have exactly `expectedBytes` bytes and the SHA-256 `expectedSha256` (64 hex digits,
// either case). Any other digest text, the empty one included, gives WrongDigest.
DownloadCheck checkDownload(const std::string& path, int64_t expectedBytes,
                            const std::string& expectedSha256);

// Adds the execute permission wherever the file can be read.
bool makeExecutable(const std::string& path);

// Flushes `from` to the disk and renames it over `to` (one directory, so the replacement is atomic);
// false when the system refuses.
bool moveIntoPlace(const std::string& from, const std::string& to);

} // namespace updater
