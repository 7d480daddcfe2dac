#pragma once
// Faults on demand (--fault NAME[=VALUE]), for testing clients against a misbehaving server. None is
// active unless asked for. The control room (control_room.h) is the only part of the server that reads
// them.

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct Faults {
    // The app-init call and the protocol answers.
    std::optional<int> initRefuseCode; // init-refuse=CODE:MSG: "init" answers errcode CODE, msg MSG
    std::string initRefuseMessage;
    bool initNoDrawUrl = false;      // init-no-drawurl: the init record lacks "drawurl"
    bool htmlPage = false;           // html-page: every protocol POST gets an HTML error page, status 500
    bool emptyBody = false;          // empty-body: every protocol POST gets an empty body
    bool badData = false;            // bad-data: enciphered data that does not decipher to JSON
    int delayMs = 0;                 // delay=MS: every request waits this long before it is answered
    bool cut = false;                // cut: every request's connection is closed without an answer
    std::optional<int> newestFields; // newest-fields=N: the newest-draw text has N fields
    bool staleNewest = false;        // stale-newest: "newestdraw" reports the issue before the latest
    std::optional<int> drawRows;     // draw-rows=N: "select_draw" answers N rows whatever was asked
    std::optional<int> drawColumns;  // draw-columns=N: every draw table line has N fields
    bool emptyTable = false;         // empty-table: the draw calls answer an empty table
    bool noMarks = false;            // no-marks: the draw table comes without the inner JSON around it
    bool emptyLatestIssue = false;   // empty-latest-issue: the latest-issue address answers an empty text
    // latest-field=N:TEXT: field N of the latest draw (1 date, 2 sequence, 3 time, 4 result, 5 seedBase)
    // is sent as TEXT, in the newest-draw text and in the first row of every draw table
    std::optional<int> latestField;
    std::string latestFieldText;

    // The release file.
    bool release404 = false;                      // release-404
    std::optional<uint64_t> releaseTruncateBytes; // release-truncate=BYTES: cut after BYTES bytes
    bool wrongDigest = false;                     // wrong-digest: "init" announces a wrong prosha256
    uint64_t releaseSlowBytesPerSecond = 0;       // release-slow=BYTES_PER_SEC

    bool operator==(const Faults&) const = default;
};

// Adds one fault given as NAME or NAME=VALUE; fails for an unknown name or a bad value.
base::Result<void> addFault(Faults& faults, std::string_view faultText);

// One line per fault for the help text.
std::string faultHelp();

} // namespace server
