#pragma once
// Inside the draw-file reader (draw_file.h): the checks every form's rows go through, and the reader of
// the feed JSON form. Not for use outside draws/.

#include "draws/draw_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace draws::drawfile {

// Where a row sits, for messages: a line of a text form, or an index in the feed's data array.
struct RowPlace {
    enum class Kind { Line, DataIndex };
    Kind kind = Kind::Line;
    size_t number = 0; // lines from 1, indexes from 0

    std::string text() const; // "第 7 行", "data[3]"
};

// The names a form gives its fields, as messages name them.
struct FieldNames {
    std::string_view issue;
    std::string_view result;
    std::string_view time;
    std::string_view seedBase;
};

// A bad value as a message quotes it: in single quotes, cut short when long.
std::string quoted(std::string_view value);

// What is wrong with a draw-table line of `found` fields.
std::string tableFieldsProblem(size_t found);

// What is wrong with a text over kMostDrawFileBytes.
std::string tooLongProblem();

// Checks rows one at a time and keeps their draws. An empty field is an absent one. A whole text stops at
// its first bad row; row by row (readFeedRows), a bad row is kept as such and the reading goes on.
class DrawCollector {
public:
    enum class Mode { WholeText, RowByRow };

    DrawCollector(int32_t issuesPerDay, const LotteryCalendar* calendar, FieldNames names,
                  Mode mode = Mode::WholeText);
    // Room for about this many draws, so that a long text does not grow the tables step by step.
    void reserve(size_t draws);

    // A row whose issue is one field of eleven digits (CSV, feed JSON). False, with the error kept,
    // when the row is wrong (row by row: true, the row kept as a bad one). `generated`: the row says it
    // was made up.
    bool addIssueRow(RowPlace place, std::string_view issue, std::string_view result, std::string_view time,
                     std::string_view seedBase, bool generated = false);
    // A draw-table row: eight digits of date and three of sequence; such a row says nothing of its origin.
    bool addTableRow(RowPlace place, std::string_view date, std::string_view sequence,
                     std::string_view result, std::string_view time, std::string_view seedBase);
    // Keeps the error of a row that could not be read: false, or row by row true with the row kept
    // as a bad one (its issue as given, when known).
    bool fail(RowPlace place, std::string_view problem, std::string_view issue = {});
    // A problem with the whole text rather than a row; always false.
    bool failText(std::string problem);

    // What was read: the draws when no row failed, else the first error and no draws.
    DrawFileRead finish(DrawFileForm form);
    // Row by row: every row read, unless the text as a whole failed.
    FeedRows finishRows();

private:
    std::optional<Issue> issueOf(std::string_view date, std::string_view sequence) const;
    std::optional<Issue> checkIssue(RowPlace place, std::string_view date, std::string_view sequence);
    bool addChecked(RowPlace place, const Issue& issue, std::string_view result, std::string_view time,
                    std::string_view seedBase);
    bool checkResult(RowPlace place, std::string_view result);
    bool checkTime(RowPlace place, std::string_view time, std::string& out);
    bool checkSeedBase(RowPlace place, std::string_view issueNumber, std::string_view seedBase, int32_t& out);
    bool keepOnce(RowPlace place, DrawRecord&& record, int64_t issueNumber);
    bool keepRow(RowPlace place, DrawRecord&& record, int64_t issueNumber);
    // Row by row: a row whose date or sequence is not of the calendar, kept for its judge.
    bool addUnchecked(RowPlace place, std::string_view date, std::string_view sequence,
                      std::string_view result, std::string_view time, std::string_view seedBase);

    int32_t issuesPerDay_;
    const LotteryCalendar* calendar_;
    FieldNames names_;
    Mode mode_;
    std::vector<DrawRecord> draws_;
    std::vector<bool> generated_;                 // of each kept draw: a row of it said it was made up
    std::vector<RowPlace> places_;                // where each kept draw was read
    std::unordered_map<int64_t, size_t> byIssue_; // issue number -> index in draws_ (rows_ row by row)
    std::string error_;
    // Row by row: every row, and the row being read.
    std::vector<FeedRow> rows_;
    std::unordered_map<int64_t, std::string> firstResults_; // issue number -> the result it came with first
    std::string rowIssue_;
    bool rowGenerated_ = false;
};

// Reads the feed JSON form into the collector; false once a row or the text is wrong.
bool readFeedJson(std::string_view text, DrawCollector& collector);

} // namespace draws::drawfile
