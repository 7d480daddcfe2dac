#pragma once
// One draw of the lottery, the texts in which the server writes draws, and the seedBase of a draw that
// arrives without one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

class LotteryCalendar;

struct DrawRecord {
    std::string date;     // eight digits, year month day: 20170204
    std::string sequence; // three digits, 001 to the day's issue count (120): 053
    std::string time;     // the draw's time as the server writes it, in the lottery's local time
    std::string result;   // five digits, leading zeros kept: 06738
    int32_t seedBase = 0; // the server's per-draw number, the salt of a rebuilt forecast

    // Issue number: date and sequence without separator (20170204053).
    std::string issueNumber() const { return date + sequence; }
    // Display form: date, "-", sequence (20170204-053).
    std::string displayIssue() const { return date + "-" + sequence; }

    bool operator==(const DrawRecord&) const = default;
};

// The latest drawn issue and the next one with its scheduled time.
struct DrawPair {
    DrawRecord latest;
    DrawRecord next; // date, sequence and time only

    bool operator==(const DrawPair&) const = default;
};

inline constexpr size_t kDrawResultDigits = 5;

// Five ASCII digits: what a draw's result is, and nothing else (no full-width digits, no blanks).
bool isDrawResult(std::string_view result);

// Whether a record a server sent is a draw at all: its result a draw result, its date and sequence an
// issue of the calendar. Anything else is bad input, never shown, settled or told.
bool isWellFormedDraw(const DrawRecord& draw, const LotteryCalendar& calendar);

// Separators of the server's two draw texts.
inline constexpr std::string_view kNewestDrawSeparator = "| |";
inline constexpr std::string_view kDrawTableSeparator = "|+|";
inline constexpr std::string_view kDrawTableLineEnd = "\r\n";
inline constexpr size_t kNewestDrawFieldCount = 8;
inline constexpr size_t kDrawTableColumns = 5;

// Fills the pair from newest-draw fields (date, sequence, time, result, seedBase of the latest draw,
// then date, sequence, time of the next). Exactly eight fields, or the pair is left unchanged and the
// result is false. The next record's result and seedBase are not touched.
bool fillPairFromFields(const std::vector<std::string>& fields, DrawPair& pair);

// As fillPairFromFields over the newest-draw text split at "| |".
bool fillPairFromNewestText(std::string_view text, DrawPair& pair);

// The newest-draw text of a pair (the server writes it, the client reads it back).
std::string newestDrawText(const DrawPair& pair);

using DrawTable = std::vector<std::vector<std::string>>;

// Parses a draw table text: lines at CR LF, fields at "|+|", every field in one flat list, then shaped
// into (number of lines) rows of (fields / lines) columns, row by row; surplus fields are dropped.
// An empty text gives false and leaves the table as it was.
bool parseDrawTable(std::string_view text, DrawTable& table);

// Parses the first `maxRows` lines of a draw table text as parseDrawTable does; the lines beyond are
// counted, never split, so a long answer costs no memory. The number of lines of the whole text; 0 for
// an empty text, which leaves the table as it was.
size_t parseDrawTableHead(std::string_view text, size_t maxRows, DrawTable& table);

// Row to record: columns date, sequence, time, result, seedBase (missing columns stay empty).
DrawRecord recordFromRow(const std::vector<std::string>& row);

// One line of the draw table text for a record, without line end.
std::string drawTableLine(const DrawRecord& record);

// Splits one line of a draw table (without its line end) at "|+|" by the system's splitting rule (a
// separator at the very end adds no empty field) without copying: the first fields.size() fields land
// in `fields`; the result is how many the line holds.
size_t splitDrawTableLine(std::string_view line, std::span<std::string_view> fields);

// The seedBase of a draw that arrives without one (imported or relayed results): 1 + the first seven
// hex digits of the SHA-256 of the 11-digit issue number text, read as an integer (1 to 2^28). Anyone
// can work it out from public results, so a replay of them shows what the client showed.
int32_t derivedSeedBase(std::string_view issueNumber);

} // namespace draws
