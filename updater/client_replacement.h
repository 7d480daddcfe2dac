#pragma once
// The last step of an update: the downloaded file is opened once, checked through that descriptor, made
// executable through it and renamed over the client's executable in the same directory, so that the
// client is either the old one or the complete new one, never a mixture. Only the file that was checked
// is ever put in place: the name is renamed only while it still names the open file, and the new name
// must name it afterwards.

#include <cstdint>
#include <string>

namespace updater {

enum class DownloadCheck { Good, WrongLength, WrongDigest };

// Opens the download for the check: never through a link; -1 when it cannot be opened.
int openDownload(const std::string& path);

// The open file must be a regular file of exactly `expectedBytes` bytes with the SHA-256
// `expectedSha256` (64 hex digits, either case). Any other digest text, the empty one included, gives
// WrongDigest. Reads the whole file through the descriptor every time it is called.
DownloadCheck checkDownload(int descriptor, int64_t expectedBytes, const std::string& expectedSha256);

enum class MoveResult {
    Moved,   // the checked file is now the client
    Refused, // the system refused (the client is busy, say): nothing changed, it may be tried again
    NotOurs, // the name does not name the checked file (any more): nothing of it is started
};

// Makes the open file executable wherever it can be read (through the descriptor), flushes it to the
// disk and renames `from` over `to`, provided `from` still names the open file. A file found at `to`
// afterwards that is not the open one is removed again, so that it is never started as the client.
MoveResult moveIntoPlace(int descriptor, const std::string& from, const std::string& to);

// True when `path` (not followed if it is a link) names the open file.
bool namesOpenFile(int descriptor, const std::string& path);

} // namespace updater
