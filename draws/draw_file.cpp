/*
 * Turns the text of a draw file into draws, whether it is a table, CSV or feed JSON. The form is
 * judged from the start of the text, and that form's reader cuts it into rows and hands them to a
 * DrawCollector, which also receives the failures and yields the result when finished. A reader
 * stops as soon as the collector answers false to a row. Whole-file reading goes through readWith,
 * while readFeedRows accepts only JSON and has the collector work row by row. The lines and
 * unquoted fields are views, so the text must stay alive during the reading.
 */
#include "draws/draw_file.h"

#include "draws/draw_file_rows.h"
#include "text/split.h"

#include <algorithm>
#include <array>
#include <deque>

namespace draws {
namespace {

using drawfile::DrawCollector;
using drawfile::FieldNames;
using drawfile::RowPlace;
using drawfile::tableFieldsProblem;
using drawfile::tooLongProblem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanksAndLineEnds = " \t\r\n";
constexpr size_t kMostHeaderColumns = 256;
// A rough floor of a draw's bytes in any form, to size the tables before reading.
constexpr size_t kFewestBytesPerDraw = 40;

// The lines of a text at LF, each without its CR; a line end at the very end starts no further line.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    bool next(std::string_view& line) {
        if (rest_.empty()) {
            return false;
        }
        const size_t newline = rest_.find('\n');
        line = rest_.substr(0, newline);
        rest_.remove_prefix(newline == std::string_view::npos ? rest_.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number_;
        return true;
    }
    // Names the line next() returned last, so ask only after a successful next().
    RowPlace place() const { return RowPlace{RowPlace::Kind::Line, number_}; }

private:
    std::string_view rest_;
    size_t number_ = 0;
};

bool readDrawTable(std::string_view text, DrawCollector& collector) {
    // In the order of the table's columns. addTableRow takes the result before the time, so the
    // fields are passed by name, not by position.
    enum Field : size_t { kDate, kSequence, kTime, kResult, kSeedBase };
    Lines lines(text);
    std::string_view line;
    std::array<std::string_view, kDrawTableColumns> fields;
    while (lines.next(line)) {
        if (const size_t count = splitDrawTableLine(line, fields); count != kDrawTableColumns) {
            return collector.fail(lines.place(), tableFieldsProblem(count));
        }
        if (!collector.addTableRow(lines.place(), fields[kDate], fields[kSequence], fields[kResult],
                                   fields[kTime], fields[kSeedBase])) {
            return false;
        }
    }
    return true;
}

// The fields of one CSV line: the first `mostKept` kept, every one counted, so that a line of nothing
// but commas costs no more memory than a short one.
struct CsvFields {
    size_t mostKept = 0;
    std::vector<std::string_view> kept;
    // A deque, because adding at its end leaves the earlier strings where they are. A vector would
    // move them as it grows, and views of short strings, held inside the string objects, would
    // dangle.
    std::deque<std::string> unescaped; // the quoted fields' texts, which `kept` views
    size_t count = 0;

    void add(std::string_view field) {
        if (kept.size() < mostKept) {
            kept.push_back(field);
        }
        ++count;
    }
    // Past mostKept the text is dropped and an empty view merely raises the count.
    void addQuoted(std::string value) {
        add(kept.size() < mostKept ? std::string_view(unescaped.emplace_back(std::move(value)))
                                   : std::string_view());
    }
};

// One CSV line into its fields, blanks around each trimmed; a quoted field loses its quotes, and ""
// inside it becomes ". False when a quoted field is not closed or has more than blanks after its
// closing quote.
bool splitCsvLine(std::string_view line, size_t mostKept, CsvFields& fields) {
    fields.mostKept = mostKept;
    fields.kept.clear();
    fields.unescaped.clear();
    fields.count = 0;
    // Each round takes one field and cuts the line after its comma. A comma at the end leaves an
    // empty rest, which the next round adds as a field: "a,b," counts 3, and an empty line counts
    // 1.
    for (;;) {
        const size_t start = line.find_first_not_of(" \t");
        // Only a quote that is the field's first non-blank character opens a quoted field; in a"b
        // it is ordinary text.
        if (start == std::string_view::npos || line[start] != '"') {
            const size_t comma = line.find(',');
            fields.add(text::trimBlanks(line.substr(0, comma)));
            if (comma == std::string_view::npos) {
                return true;
            }
            line.remove_prefix(comma + 1);
            continue;
        }
        std::string value;
        size_t at = start + 1;
        for (;; ++at) {
            const size_t quote = line.find('"', at);
            if (quote == std::string_view::npos) {
                return false;
            }
            value.append(line.substr(at, quote - at));
            if (quote + 1 < line.size() && line[quote + 1] == '"') {
                value.push_back('"');
                // Left on the pair's second quote, which the loop's ++at then steps over: "a""b"
                // appends a, then one quote, then resumes at b. The break below skips that step,
                // so there at already stands just after the closing quote.
                at = quote + 1;
                continue;
            }
            at = quote + 1;
            break;
        }
        fields.addQuoted(std::move(value));
        const size_t next = line.find_first_not_of(" \t", at);
        if (next == std::string_view::npos) {
            return true;
        }
        if (line[next] != ',') {
            return false;
        }
        line.remove_prefix(next + 1);
    }
}

// The columns of the five fields a CSV header may name; npos for a column it does not name.
struct CsvColumns {
    static constexpr size_t kAbsent = std::string_view::npos;
    // Indexed by position in kCsvNames. The header "time,note,issue,result" gives 2, 3, 0, absent,
    // absent, and a count of 4.
    std::array<size_t, 5> of{kAbsent, kAbsent, kAbsent, kAbsent,
                             kAbsent}; // issue, result, time, seedBase, origin
    size_t count = 0;
};

// The order is fixed: readCsv asks for the first four by number and for the last through
// kOriginColumn, and readCsvHeader demands the first two.
constexpr std::array<std::string_view, 5> kCsvNames = {"issue", "result", "time", "seedBase", "origin"};
constexpr size_t kOriginColumn = 4;
constexpr std::string_view kGeneratedOrigin = "generated";

bool readCsvHeader(std::string_view line, CsvColumns& columns, DrawCollector& collector, RowPlace place) {
    CsvFields fields;
    if (!splitCsvLine(line, kMostHeaderColumns + 1, fields)) {
        return collector.fail(place, "CSV 表头中有引号未闭合的字段");
    }
    // The count includes fields that were not kept, so it shows the header's true width; once past
    // this check, every column's name has been kept.
    if (fields.count > kMostHeaderColumns) {
        return collector.fail(place, "CSV 表头超过 " + std::to_string(kMostHeaderColumns) + " 列");
    }
    columns.count = fields.count;
    // A column with an unknown name is passed over but still counts towards the width each row
    // must have.
    for (size_t column = 0; column < fields.kept.size(); ++column) {
        for (size_t name = 0; name < kCsvNames.size(); ++name) {
            if (!text::equalsIgnoringAsciiCase(fields.kept[column], kCsvNames[name])) {
                continue;
            }
            if (columns.of[name] != CsvColumns::kAbsent) {
                return collector.fail(place, "CSV 表头两次列出 " + std::string(kCsvNames[name]));
            }
            columns.of[name] = column;
        }
    }
    // Any first line that looks like neither JSON nor a table row arrives here as a supposed
    // header, so the message speaks of both the table and the CSV form.
    if (columns.of[0] == CsvColumns::kAbsent || columns.of[1] == CsvColumns::kAbsent) {
        return collector.fail(place, "既不是开奖表的行，也不是列出 issue 和 result 两列的 CSV 表头");
    }
    return true;
}

bool readCsv(std::string_view text, DrawCollector& collector) {
    Lines lines(text);
    std::string_view line;
    CsvColumns columns;
    if (!lines.next(line) || !readCsvHeader(line, columns, collector, lines.place())) {
        return false;
    }
    CsvFields fields;
    const auto field = [&](size_t name) {
        // Indexing kept is sound only after the row's count has been found equal to the header's,
        // as the loop does before its first call.
        return columns.of[name] == CsvColumns::kAbsent ? std::string_view() : fields.kept[columns.of[name]];
    };
    while (lines.next(line)) {
        if (!splitCsvLine(line, columns.count, fields)) {
            return collector.fail(lines.place(), "有引号未闭合的字段，或闭合的引号后还有内容");
        }
        // A blank line between rows is refused here too: it counts as one field, while a header
        // with both issue and result has at least two.
        if (fields.count != columns.count) {
            return collector.fail(lines.place(), "有 " + std::to_string(fields.count) + " 个字段，而表头有 " +
                                                     std::to_string(columns.count) + " 列");
        }
        // Without an origin column the field is empty, so the draw counts as not generated.
        const bool generated = text::equalsIgnoringAsciiCase(field(kOriginColumn), kGeneratedOrigin);
        if (!collector.addIssueRow(lines.place(), field(0), field(1), field(2), field(3), generated)) {
            return false;
        }
    }
    return true;
}

// The table form has no header to take names from and shares the CSV's.
FieldNames fieldNamesOf(DrawFileForm form) {
    switch (form) {
    case DrawFileForm::FeedJson:
        return {"expect", "opencode", "opentime", "seedbase"};
    case DrawFileForm::Csv:
        return {"issue", "result", "time", "seedBase"};
    case DrawFileForm::TableText:
        break;
    }
    return {"issue", "result", "time", "seedBase"};
}

// A null calendar means that only the number of issues a day is known. The readers' own answers
// are not looked at, because they have already told the collector of a failure, and each path ends
// in its finish().
DrawFileRead readWith(std::string_view text, int32_t issuesPerDay, const LotteryCalendar* calendar) {
    text = withoutByteOrderMark(text);
    const DrawFileForm form = detectDrawFileForm(text);
    DrawCollector collector(issuesPerDay, calendar, fieldNamesOf(form));
    if (text.size() > kMostDrawFileBytes) {
        collector.failText(tooLongProblem());
        return collector.finish(form);
    }
    // Blank text ends with no rows and no failure reported, whereas readCsv would refuse it for
    // its header.
    if (text.find_first_not_of(kBlanksAndLineEnds) == std::string_view::npos) {
        return collector.finish(form);
    }
    // Only a size to start from: 4000 bytes reserve room for 100 draws.
    collector.reserve(text.size() / kFewestBytesPerDraw);
    switch (form) {
    case DrawFileForm::TableText:
        readDrawTable(text, collector);
        break;
    case DrawFileForm::Csv:
        readCsv(text, collector);
        break;
    case DrawFileForm::FeedJson:
        drawfile::readFeedJson(text, collector);
        break;
    }
    return collector.finish(form);
}

} // namespace

std::string_view withoutByteOrderMark(std::string_view text) {
    // substr stops at the text's end, so a text shorter than the mark simply does not match.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

DrawFileForm detectDrawFileForm(std::string_view text) {
    text = withoutByteOrderMark(text);
    const size_t first = text.find_first_not_of(kBlanksAndLineEnds);
    if (first == std::string_view::npos) {
        return DrawFileForm::TableText;
    }
    // An opening [ also counts as JSON, although the feed reader demands an object; the refusal
    // then speaks of JSON instead of a CSV header.
    if (text[first] == '{' || text[first] == '[') {
        return DrawFileForm::FeedJson;
    }
    // Without an LF, find gives npos; the length is then larger than what remains, and substr cuts
    // it to the rest of the text.
    const std::string_view firstLine = text.substr(first, text.find('\n', first) - first);
    return firstLine.find(kDrawTableSeparator) != std::string_view::npos ? DrawFileForm::TableText
                                                                         : DrawFileForm::Csv;
}

DrawFileRead readDrawFile(std::string_view text, const LotteryCalendar& calendar) {
    return readWith(text, calendar.issuesPerDay(), &calendar);
}

DrawFileRead readDrawFile(std::string_view text, int32_t issuesPerDay) {
    return readWith(text, issuesPerDay, nullptr);
}

FeedRows readFeedRows(std::string_view text, const LotteryCalendar& calendar) {
    text = withoutByteOrderMark(text);
    DrawCollector collector(calendar.issuesPerDay(), &calendar, fieldNamesOf(DrawFileForm::FeedJson),
                            DrawCollector::Mode::RowByRow);
    if (text.size() > kMostDrawFileBytes) {
        collector.failText(tooLongProblem());
    } else if (detectDrawFileForm(text) != DrawFileForm::FeedJson) {
        collector.failText("不是 JSON");
    } else {
        drawfile::readFeedJson(text, collector);
    }
    return collector.finishRows();
}

std::vector<FeedRow> feedRowsOf(const std::vector<DrawRecord>& draws) {
    std::vector<FeedRow> rows;
    rows.reserve(draws.size());
    for (const DrawRecord& draw : draws) {
        // Rows keep the order of the draws, each under its draw's own issue number.
        rows.push_back(FeedRow{draw.issueNumber(), draw, false, {}});
    }
    return rows;
}

void sortOldestFirst(std::vector<DrawRecord>& draws) {
    const auto older = [](const DrawRecord& a, const DrawRecord& b) {
        // Sequence numbers are compared only within one date, so the last issue of a day comes
        // before the first of the next.
        return a.date != b.date ? a.date < b.date : a.sequence < b.sequence;
    };
    // Files come in order as a rule, oldest or newest first: years of draws are then not moved about.
    if (std::is_sorted(draws.begin(), draws.end(), older)) {
        return;
    }
    // True for neighbours that break a strictly falling order, equal ones included. Dates 3, 2, 2
    // with the same sequence therefore go on to the stable sort, which keeps the two equal draws
    // in file order; reversing would swap them.
    const auto notNewer = [&](const DrawRecord& a, const DrawRecord& b) { return !older(b, a); };
    if (std::adjacent_find(draws.begin(), draws.end(), notNewer) == draws.end()) {
        std::reverse(draws.begin(),
                     draws.end()); // strictly newest first: no two of one issue to keep in order
        return;
    }
    std::stable_sort(draws.begin(), draws.end(), older);
}

} // namespace draws
