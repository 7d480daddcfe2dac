#pragma once
// Draws from outside: a history of draws in any of the three forms it comes in, read into checked draw
// records. lottery-server's import and its relay of an upstream feed read draws here, and plan-backtest
// its CSV and feed JSON (a draw table it replays in place, as leniently as the client reads the
// server's).
//
//   withoutByteOrderMark  the text after a leading UTF-8 byte-order mark
//   detectDrawFileForm    which form a text is in, from its content
//   readDrawFile          every draw of a text, checked; nothing at all when one row is wrong
//   readFeedRows          a feed row by row (a relay's reading): each row a draw or its problem
//   sortOldestFirst       draws in issue order, for forms whose rows come in no fixed order
//
// The forms, each in UTF-8 (a leading byte-order mark is skipped), lines ending in LF or CR LF, the
// last line end optional:
//   draw table  date|+|sequence|+|time|+|result|+|seedBase lines, as the server's draw texts write
//               them: 20190709|+|028|+|2019-07-09 13:30:40|+|53665|+|123456789. Split by the
//               system's rule, which drops an empty last field: a table always carries its seedBases.
//   CSV         a header line naming at least the columns issue and result, and optionally time,
//               seedBase and origin (any order, any letter case, other columns ignored), then one draw a
//               line: issue,result,time / 20190709028,53665,2019-07-09 13:30:40. Fields are separated by
//               commas; a field may be enclosed in double quotes ("" inside stands for one).
//   feed JSON   the results feeds' {"data":[{"expect":"20190709028","opencode":"5,3,6,6,5",
//               "opentime":"2019-07-09 13:30:40","seedbase":123456789}, ...]}; other members, in the
//               object and in each draw, are ignored.
//
// Every draw is checked: the issue an existing date and a sequence from 1 to the day's issue count N
// (CSV issue and JSON expect: 11 digits), the result five digits (JSON opencode: five digits separated
// by commas). Optional fields, empty or absent (JSON null too):
//   time      the timetable's time of the issue; a time given may take any form lotteryTimeToUnix
//             reads and is written back as YYYY-MM-DD HH:MM:SS
//   seedBase  derivedSeedBase of the issue (draw_record.h); one given is a whole number from 1 to
//             2147483647 (JSON: a number or a text of digits)
// A draw that comes twice with the same result is kept once (made up when either row says so); with
// another result it is an error.
//
// Bounded for hostile input: texts over kMostDrawFileBytes and JSON nested deeper than
// kMostJsonDepth are refused, errors quote at most a few dozen characters of a bad value, and the
// work is linear in the text's length. A relay caps what it reads before it calls (1 MiB).
//
// Speed (bench/draws, 100,000 draws, one core): about half a million draws a second of feed JSON and
// a million or more of CSV and draw tables, ten times and more what an import into SQLite needs.

#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

enum class DrawFileForm {
    TableText, // the draw-table text; also an empty text (or one of blanks only): no draws
    Csv,
    FeedJson,
};

inline constexpr size_t kMostDrawFileBytes = size_t{256} << 20;
inline constexpr int32_t kMostJsonDepth = 64;

struct DrawFileRead {
    bool ok = false;
    DrawFileForm form = DrawFileForm::TableText;
    std::vector<DrawRecord> draws; // in the order of the text; empty unless ok
    // generated[i]: a row of draws[i] says it was made up by a demonstration server (the feed's origin
    // "generated", a CSV column origin of that value). Empty, or as long as draws.
    std::vector<bool> generated;
    // When not ok: the place and the problem, in the programs' Chinese, for the caller to put after the
    // file's name: "第 7 行：result '4444' 不是 5 位数字", "data[3]：缺少 expect".
    std::string error;
};

// The text without its leading UTF-8 byte-order mark, if it has one.
std::string_view withoutByteOrderMark(std::string_view text);

// JSON (the first character other than blanks and line ends is "{" or "[") is the feed form, refused
// when it is not an object; a first line holding "|+|" is a draw table; anything else is read as CSV
// (and refused as such when its first line is not a header naming issue and result).
DrawFileForm detectDrawFileForm(std::string_view text);

// Reads every draw of the text in the form it is in. A draw without a time gets the calendar's due
// time of its issue.
DrawFileRead readDrawFile(std::string_view text, const LotteryCalendar& calendar);

// As above for callers without a calendar that need no times (plan-backtest): sequences run 1 to
// `issuesPerDay`, and a draw without a time keeps an empty time.
DrawFileRead readDrawFile(std::string_view text, int32_t issuesPerDay);

// One row of a feed read row by row.
struct FeedRow {
    std::string issue;              // the row's expect as given; empty when absent
    std::optional<DrawRecord> draw; // the row's draw, when it reads
    bool generated = false;         // the row's origin is "generated": made up by a demonstration server
    std::string problem;            // without a draw: what is wrong ("data[3]：...")
};

struct FeedRows {
    bool ok = false;           // false: the text as a whole is no feed (not JSON, no data array, ...)
    std::string error;         // ... and why
    std::vector<FeedRow> rows; // in the order of the text
};

// A feed read as a relay reads an upstream's answer: one bad row costs only itself. Each row is read as
// readDrawFile reads it, with two differences: its date and sequence are checked only for their form
// (eight and three digits), so that whoever admits the draw judges them against the calendar and says
// why it refuses; and an issue that comes twice with different results makes both rows bad. A row's
// member "origin" (other servers' /feed.json) is read too.
FeedRows readFeedRows(std::string_view text, const LotteryCalendar& calendar);

// Draws already read, as the rows of a feed (their origin not generated).
std::vector<FeedRow> feedRowsOf(const std::vector<DrawRecord>& draws);

// Oldest first by issue number (date, then sequence); draws of one issue keep their order.
void sortOldestFirst(std::vector<DrawRecord>& draws);

} // namespace draws
