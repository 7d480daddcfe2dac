/*
 * Replays a history one draw at a time, from either of two sources. open checks a draw table's
 * field counts and keeps only a view of it, which next consumes from the last line upwards; other
 * forms are read into records_, sorted, and walked from the front. The caller's text must
 * therefore outlive the replay of a table. open has to succeed before next is called, and a replay
 * runs once, until next returns false.
 */
#include "draws/draw_history.h"

#include "draws/draw_file.h"
#include "draws/draw_file_rows.h"
#include "text/number.h"

namespace draws {
namespace {

// Positions in a table line. Index 2, the time, is left out because the replay does not use it.
enum Field : size_t { kDate = 0, kSequence = 1, kResult = 3, kSeedBase = 4 };
using LineFields = std::string_view[kDrawTableColumns];

// Splits one line (its CR, if any, dropped) into `fields`; returns how many fields it holds.
size_t splitLine(std::string_view line, LineFields& fields) {
    // Left in place, the CR would become part of the last field, the seedBase.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return splitDrawTableLine(line, fields);
}

// Every line of a draw table holds its five fields; false with a message naming the first that does not.
bool checkTable(std::string_view table, std::string& error) {
    size_t lineNumber = 0;
    while (!table.empty()) {
        ++lineNumber;
        const size_t newline = table.find('\n');
        const std::string_view line = table.substr(0, newline);
        // The line end goes with its line, so a final one does not count as a further, empty line.
        table.remove_prefix(newline == std::string_view::npos ? table.size() : newline + 1);
        LineFields fields;
        if (const size_t count = splitLine(line, fields); count != kDrawTableColumns) {
            error = drawfile::RowPlace{drawfile::RowPlace::Kind::Line, lineNumber}.text() + "：" +
                    drawfile::tableFieldsProblem(count);
            return false;
        }
    }
    return true;
}

} // namespace

bool DrawHistory::open(std::string_view text, int32_t issuesPerDay, std::string& error) {
    *this = DrawHistory();
    if (detectDrawFileForm(text) == DrawFileForm::TableText) {
        const std::string_view table = withoutByteOrderMark(text);
        if (!checkTable(table, error)) {
            return false;
        }
        isTable_ = true;
        tableRest_ = table;
        // Otherwise next, which looks for the last line end, would find an empty line after it
        // first.
        if (!tableRest_.empty() && tableRest_.back() == '\n') {
            tableRest_.remove_suffix(1);
        }
    } else {
        DrawFileRead read = readDrawFile(text, issuesPerDay);
        if (!read.ok) {
            error = std::move(read.error);
            return false;
        }
        records_ = std::move(read.draws);
        sortOldestFirst(records_);
    }
    // Reached by an empty text, or by a CSV or feed that reads well but holds no draws.
    if (isTable_ ? tableRest_.empty() : records_.empty()) {
        error = kNoDrawsMessage;
        return false;
    }
    return true;
}

bool DrawHistory::next(PastDraw& draw) {
    if (!isTable_) {
        if (at_ == records_.size()) {
            return false;
        }
        const DrawRecord& record = records_[at_++];
        issue_ = record.issueNumber();
        draw = PastDraw{issue_, record.result, record.seedBase};
        return true;
    }
    if (tableRest_.empty()) {
        return false;
    }
    const size_t newline = tableRest_.rfind('\n');
    const bool first = newline == std::string_view::npos;
    const std::string_view line = first ? tableRest_ : tableRest_.substr(newline + 1);
    // Drops the line together with the line end before it. "A\nB" gives B and leaves "A"; then no
    // line end is found, A is given and nothing is left.
    tableRest_.remove_suffix(tableRest_.size() - (first ? 0 : newline));
    LineFields fields;
    // The count needs no second look, as open accepted the table only with five fields in every
    // line.
    splitLine(line, fields);
    issue_.assign(fields[kDate]).append(fields[kSequence]);
    draw = PastDraw{issue_, fields[kResult], text::textToInt(fields[kSeedBase])};
    return true;
}

} // namespace draws
