#pragma once
// What the operator's signature vouches for: one release of one program, named by the application, its
// version, its length and its SHA-256. The signature is made over the statement's exact bytes, so the
// signing tool, the client, the updater and the server build them with this one function.
//
// The statement is UTF-8 text of five lines, each ending with one LF (no CR, no blanks around "="):
//
//     ssc-release-statement-v1
//     app=Tessary平刷个位大小
//     version=1.16
//     length=812344
//     sha256=<64 lower-case hex digits>
//
// app: 1 to 200 bytes, none of them a control character (below 0x20, or 0x7f);
// version: digits and dots, starting and ending with a digit, no two dots together, at most 32 bytes;
// length: decimal without leading zeros, 1 to kMaxReleaseBytes;
// sha256: the file's SHA-256, written in lower case (an upper-case digest is lowered first).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace signing {

// The largest release the updater accepts: 512 MiB.
inline constexpr int64_t kMaxReleaseBytes = int64_t{512} * 1024 * 1024;

struct ReleaseStatement {
    std::string appName; // the client's application name
    std::string version; // the version being released
    int64_t lengthBytes = 0;
    std::string sha256Hex; // 64 hex digits
};

// Digits and dots: "1.16", "2", "10.0.3"; not "", ".1", "1.", "1..2", "v1", "1.2 beta".
bool isVersionText(std::string_view text);

// Exactly 64 hexadecimal digits, either case.
bool isSha256Hex(std::string_view text);

// What the statement accepts as an application name.
bool isAppNameText(std::string_view text);

// The statement's exact bytes; nothing when a field is outside the forms above.
std::optional<std::string> statementText(const ReleaseStatement& statement);

// The statement the bytes spell, exactly as statementText writes it (nothing else is read as one).
std::optional<ReleaseStatement> parseStatement(std::string_view text);

} // namespace signing
