/*
 * Turns the server's two delimited draw texts into records and back, and judges whether a result
 * or a record is a draw at all. The newest-draw text becomes a field list and then a pair; a table
 * becomes rows, each of which recordFromRow makes a record. The readers check shape only and copy
 * the texts as they come, so a caller that needs a real draw asks isWellFormedDraw afterwards.
 * Nothing is kept between calls.
 */
#include "draws/draw_record.h"

#include "draws/lottery_calendar.h"
#include "text/digest.h"
#include "text/number.h"
#include "text/split.h"

#include <algorithm>
#include <charconv>

namespace draws {

bool isDrawResult(std::string_view result) {
    return result.size() == kDrawResultDigits &&
           std::all_of(result.begin(), result.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Time and seedBase are not looked at, so a record can pass with a time that cannot be read.
bool isWellFormedDraw(const DrawRecord& draw, const LotteryCalendar& calendar) {
    return isDrawResult(draw.result) && calendar.issueFromTexts(draw.date, draw.sequence).has_value();
}

// The count is checked before the first assignment, which is what keeps the pair whole when the
// answer has the wrong shape.
bool fillPairFromFields(const std::vector<std::string>& fields, DrawPair& pair) {
    if (fields.size() != kNewestDrawFieldCount) {
        return false;
    }
    pair.latest.date = fields[0];
    pair.latest.sequence = fields[1];
    pair.latest.time = fields[2];
    pair.latest.result = fields[3];
    pair.latest.seedBase = text::textToInt(fields[4]);
    pair.next.date = fields[5];
    pair.next.sequence = fields[6];
    pair.next.time = fields[7];
    return true;
}

bool fillPairFromNewestText(std::string_view text, DrawPair& pair) {
    return fillPairFromFields(text::splitText(text, kNewestDrawSeparator), pair);
}

std::string newestDrawText(const DrawPair& pair) {
    const std::string sep(kNewestDrawSeparator);
    const DrawRecord& a = pair.latest;
    const DrawRecord& b = pair.next;
    return a.date + sep + a.sequence + sep + a.time + sep + a.result + sep + std::to_string(a.seedBase) +
           sep + b.date + sep + b.sequence + sep + b.time;
}

bool parseDrawTable(std::string_view text, DrawTable& table) {
    if (text.empty()) {
        return false;
    }
    table.clear();
    const auto lines = text::splitText(text, kDrawTableLineEnd);
    std::vector<std::string> flat;
    for (const auto& line : lines) {
        auto fields = text::splitText(line, kDrawTableSeparator);
        flat.insert(flat.end(), std::make_move_iterator(fields.begin()),
                    std::make_move_iterator(fields.end()));
    }
    const size_t rows = lines.size();
    // Integer division over all lines together: lines of 5 and 4 fields give 9 / 2 = 4 columns, so
    // the second row starts with the first line's fifth field and the ninth field is dropped.
    const size_t columns = rows == 0 ? 0 : flat.size() / rows;
    table.assign(rows, std::vector<std::string>(columns));
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < columns; ++c) {
            table[r][c] = std::move(flat[r * columns + c]);
        }
    }
    return true;
}

size_t parseDrawTableHead(std::string_view text, size_t maxRows, DrawTable& table) {
    // Lines as text::splitText counts them: every line end ends one, and a non-empty rest is one more.
    size_t lines = 0;
    size_t headBytes = text.size();
    size_t position = 0;
    for (size_t end = text.find(kDrawTableLineEnd); end != std::string_view::npos;
         end = text.find(kDrawTableLineEnd, position)) {
        // Equal only once, at the last wanted line, so the cut stays there while the counting goes
        // on. With fewer lines it stays at the whole text; a maxRows of 0 never matches and
        // nothing is parsed.
        if (++lines == maxRows) {
            headBytes = end + kDrawTableLineEnd.size();
        }
        position = end + kDrawTableLineEnd.size();
    }
    if (position < text.size()) {
        ++lines;
    }
    if (lines > 0 && maxRows > 0) {
        parseDrawTable(text.substr(0, headBytes), table);
    }
    return lines;
}

DrawRecord recordFromRow(const std::vector<std::string>& row) {
    DrawRecord record;
    std::string* const fields[] = {&record.date, &record.sequence, &record.time, &record.result};
    for (size_t i = 0; i < 4 && i < row.size(); ++i) {
        *fields[i] = row[i];
    }
    if (row.size() > 4) {
        record.seedBase = text::textToInt(row[4]);
    }
    return record;
}

std::string drawTableLine(const DrawRecord& record) {
    const std::string sep(kDrawTableSeparator);
    return record.date + sep + record.sequence + sep + record.time + sep + record.result + sep +
           std::to_string(record.seedBase);
}

// The fields are views into the line's own characters and last no longer than they do. Counting
// goes on past the span, so a caller can tell a line with too many fields; "a|+|b|+|" counts 2.
size_t splitDrawTableLine(std::string_view line, std::span<std::string_view> fields) {
    size_t count = 0;
    while (!line.empty()) {
        const size_t at = line.find(kDrawTableSeparator);
        if (count < fields.size()) {
            fields[count] = line.substr(0, at);
        }
        ++count;
        if (at == std::string_view::npos) {
            break;
        }
        line.remove_prefix(at + kDrawTableSeparator.size());
    }
    return count;
}

// Seven hex digits reach at most 268435455, which fits int32_t; eight could overflow, and
// from_chars would then leave the value at 0. Adding 1 keeps 0 out of the results.
int32_t derivedSeedBase(std::string_view issueNumber) {
    constexpr size_t kHexDigits = 7;
    const std::string digest = text::sha256Hex(issueNumber);
    int32_t value = 0;
    std::from_chars(digest.data(), digest.data() + kHexDigits, value, 16);
    return value + 1;
}

} // namespace draws
