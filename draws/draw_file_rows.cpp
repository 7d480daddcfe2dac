/*
 * Turns the text fields of a row into a checked draw record and gathers the records, for whole
 * texts and row-by-row reading alike. A row enters through addIssueRow or addTableRow, has its
 * issue, result, time and seedBase checked in that order, and ends in keepOnce or keepRow, which
 * look its issue number up in byIssue_ to catch repeats. The checks report through fail, which
 * either keeps the text's first error or stores a bad row so that reading can go on. finish or
 * finishRows comes last and once, as it moves the gathered rows out of the collector.
 */
#include "draws/draw_file_rows.h"

#include "draws/draw_record.h"
#include "draws/lottery_time.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace draws::drawfile {
namespace {

constexpr size_t kMostQuotedBytes = 32;
constexpr size_t kDateDigits = 8;
constexpr size_t kSequenceDigits = 3;
// 2147483647 has ten digits. The cap also keeps digitsValue from overflowing on a long run of
// digits.
constexpr size_t kMostSeedBaseDigits = 10;
constexpr size_t kTimeCharacters = 19; // YYYY-MM-DD HH:MM:SS

// True for an empty text too, so callers settle the length or the emptiness themselves.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDigits(std::string_view text, size_t count) {
    return text.size() == count && allDigits(text);
}

// Takes digits only, at most the eleven of an issue number here, which int64_t holds easily.
// Leading zeros vanish: "028" gives 28.
int64_t digitsValue(std::string_view digits) {
    int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// One issue with two results: this row's and the one at `there`.
std::string contradiction(const std::string& issue, std::string_view here, std::string_view other,
                          const RowPlace& there) {
    // A line's place ends in a Chinese character and runs straight on into the next one; "data[3]"
    // ends in a bracket and needs the space.
    const std::string place = there.kind == RowPlace::Kind::Line ? there.text() : there.text() + " ";
    return "期号 " + issue + " 的开奖号码此处为 " + std::string(here) + "，" + place + "为 " +
           std::string(other);
}

} // namespace

std::string RowPlace::text() const {
    return kind == Kind::Line ? "第 " + std::to_string(number) + " 行"
                              : "data[" + std::to_string(number) + "]";
}

std::string quoted(std::string_view value) {
    if (value.size() <= kMostQuotedBytes) {
        return "'" + std::string(value) + "'";
    }
    // value[cut] is the first byte left out, and it exists because the value is longer than the
    // limit. With three-byte characters throughout, byte 32 is the last byte of the eleventh
    // character, so the cut moves back to 30 and ten whole characters remain.
    size_t cut = kMostQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut; // not inside a UTF-8 character
    }
    return "'" + std::string(value.substr(0, cut)) + "…'";
}

std::string tableFieldsProblem(size_t found) {
    return "应有 " + std::to_string(kDrawTableColumns) + " 个以 \"" + std::string(kDrawTableSeparator) +
           "\" 分隔的字段，实有 " + std::to_string(found) + " 个";
}

std::string tooLongProblem() {
    return "文本超过 " + std::to_string(kMostDrawFileBytes >> 20) + " MiB";
}

DrawCollector::DrawCollector(int32_t issuesPerDay, const LotteryCalendar* calendar, FieldNames names,
                             Mode mode)
    : issuesPerDay_(issuesPerDay), calendar_(calendar), names_(names), mode_(mode) {}

void DrawCollector::reserve(size_t draws) {
    draws_.reserve(draws);
    places_.reserve(draws);
    byIssue_.reserve(draws);
}

bool DrawCollector::fail(RowPlace place, std::string_view problem, std::string_view issue) {
    if (mode_ == Mode::WholeText) {
        return failText(place.text() + "：" + std::string(problem));
    }
    // The collector's own checks pass no issue, so the one addIssueRow noted for the row is used.
    // A reader that fails a row itself can name its issue.
    rows_.push_back(FeedRow{std::string(issue.empty() ? std::string_view(rowIssue_) : issue), std::nullopt,
                            rowGenerated_, place.text() + "：" + std::string(problem)});
    // rows_ and places_ grow together, bad rows included: byIssue_ holds one index that keepRow
    // uses for both.
    places_.push_back(place);
    return true;
}

bool DrawCollector::failText(std::string problem) {
    // The first error wins. A filled error_ is also the only sign of failure that finish and
    // finishRows look at, so a problem must never be an empty text.
    if (error_.empty()) {
        error_ = std::move(problem);
    }
    return false;
}

bool DrawCollector::addIssueRow(RowPlace place, std::string_view issue, std::string_view result,
                                std::string_view time, std::string_view seedBase, bool generated) {
    // Set before any check, because fail and keepRow take the row's issue and origin from these
    // members.
    rowIssue_ = issue;
    rowGenerated_ = generated;
    if (issue.empty()) {
        return fail(place, "缺少 " + std::string(names_.issue));
    }
    if (!isDigits(issue, kDateDigits + kSequenceDigits)) {
        return fail(place, std::string(names_.issue) + " " + quoted(issue) + " 不是 11 位数字");
    }
    const std::string_view date = issue.substr(0, kDateDigits);
    const std::string_view sequence = issue.substr(kDateDigits);
    // Row by row, a well-formed issue outside the calendar leaves here, so checkIssue below cannot
    // fail in that mode. With 288 issues a day, 20190709289 goes to addUnchecked, while a whole
    // text is refused for it.
    if (mode_ == Mode::RowByRow && !issueOf(date, sequence)) {
        return addUnchecked(place, date, sequence, result, time, seedBase);
    }
    const auto checked = checkIssue(place, date, sequence);
    return checked && addChecked(place, *checked, result, time, seedBase);
}

bool DrawCollector::addTableRow(RowPlace place, std::string_view date, std::string_view sequence,
                                std::string_view result, std::string_view time, std::string_view seedBase) {
    rowGenerated_ = false;
    if (!isDigits(date, kDateDigits)) {
        return fail(place, date.empty() ? "缺少 date" : "date " + quoted(date) + " 不是 8 位数字");
    }
    if (!isDigits(sequence, kSequenceDigits)) {
        return fail(place,
                    sequence.empty() ? "缺少 sequence" : "sequence " + quoted(sequence) + " 不是 3 位数字");
    }
    const auto checked = checkIssue(place, date, sequence);
    return checked && addChecked(place, *checked, result, time, seedBase);
}

// Eight digits of date and three of sequence, already checked for their form.
std::optional<Issue> DrawCollector::issueOf(std::string_view date, std::string_view sequence) const {
    const auto day = parseCompactDate(date);
    // Three digits reach from 0 to 999, so both ends of the range need the test: "000" is no issue
    // either.
    const auto value = static_cast<int32_t>(digitsValue(sequence));
    if (day && value >= 1 && value <= issuesPerDay_) {
        return Issue{*day, value};
    }
    return std::nullopt;
}

std::optional<Issue> DrawCollector::checkIssue(RowPlace place, std::string_view date,
                                               std::string_view sequence) {
    if (const auto issue = issueOf(date, sequence)) {
        return issue;
    }
    // issueOf does not say which half failed, so the date is parsed again to choose the message: a
    // date that does not exist, or a sequence out of range.
    const auto day = parseCompactDate(date);
    const std::string issue = std::string(date) + std::string(sequence);
    if (!day) {
        fail(place, "期号 " + quoted(issue) + " 的日期不存在");
    } else {
        const Issue lastOfTheDay{*day, issuesPerDay_};
        fail(place, "期号 " + quoted(issue) + " 的期序应为 001 到 " + lastOfTheDay.sequenceText());
    }
    return std::nullopt;
}

bool DrawCollector::checkResult(RowPlace place, std::string_view result) {
    if (isDrawResult(result)) {
        return true;
    }
    fail(place, result.empty() ? "缺少 " + std::string(names_.result)
                               : std::string(names_.result) + " " + quoted(result) + " 不是 5 位数字");
    return false;
}

bool DrawCollector::addChecked(RowPlace place, const Issue& issue, std::string_view result,
                               std::string_view time, std::string_view seedBase) {
    if (!checkResult(place, result)) {
        // checkResult has already reported the row through fail. Row by row that settles it and
        // reading continues; for a whole text, false stops the reader.
        return mode_ == Mode::RowByRow;
    }
    DrawRecord record;
    record.date = issue.dateText();
    record.sequence = issue.sequenceText();
    record.result = result;
    const std::string number = record.date + record.sequence;
    // Filled in before checkTime, which leaves the value alone when the row gives no time. Without
    // a calendar the time stays empty.
    if (time.empty() && calendar_ != nullptr) {
        record.time = localTimeText(calendar_->dueUnix(issue), calendar_->utcOffsetMinutes());
    }
    if (!checkTime(place, time, record.time) || !checkSeedBase(place, number, seedBase, record.seedBase)) {
        return mode_ == Mode::RowByRow;
    }
    return mode_ == Mode::RowByRow ? keepRow(place, std::move(record), digitsValue(number))
                                   : keepOnce(place, std::move(record), digitsValue(number));
}

bool DrawCollector::addUnchecked(RowPlace place, std::string_view date, std::string_view sequence,
                                 std::string_view result, std::string_view time, std::string_view seedBase) {
    // The date and sequence are kept as given, and no due time is filled in, since there is no
    // valid Issue to ask the calendar about. The issue number still serves for deriving a seedBase
    // and for finding repeats.
    DrawRecord record;
    record.date = date;
    record.sequence = sequence;
    record.result = result;
    const std::string number = record.date + record.sequence;
    if (checkResult(place, result) && checkTime(place, time, record.time) &&
        checkSeedBase(place, number, seedBase, record.seedBase)) {
        keepRow(place, std::move(record), digitsValue(number));
    }
    return true;
}

// A time given is read; an empty one leaves `out` as it is. False (the row kept as a bad one, row by
// row) when it cannot be read; the checks below likewise.
bool DrawCollector::checkTime(RowPlace place, std::string_view time, std::string& out) {
    if (time.empty()) {
        return true;
    }
    // Read and written in the same zone: only the form changes. (24:00 of the year 9999's last day
    // would need a fifth digit of year.)
    const auto moment = lotteryTimeToUnix(time, 0);
    if (moment) {
        out = localTimeText(*moment, 0);
    }
    if (!moment || out.size() != kTimeCharacters) {
        fail(place, std::string(names_.time) + " " + quoted(time) + " 不是日期时间（YYYY-MM-DD HH:MM:SS）");
        return false;
    }
    return true;
}

bool DrawCollector::checkSeedBase(RowPlace place, std::string_view issueNumber, std::string_view seedBase,
                                  int32_t& out) {
    if (seedBase.empty()) {
        out = derivedSeedBase(issueNumber);
        return true;
    }
    // Zero stands for anything unreadable, since it lies outside the range tested next.
    // "0000000001" passes as 1, eleven digits are refused whatever their value, and 2147483648 is
    // read but fails the upper bound.
    const int64_t value =
        seedBase.size() <= kMostSeedBaseDigits && allDigits(seedBase) ? digitsValue(seedBase) : 0;
    if (value < 1 || value > INT32_MAX) {
        fail(place,
             std::string(names_.seedBase) + " " + quoted(seedBase) + " 不是 1 到 2147483647 之间的整数");
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

bool DrawCollector::keepOnce(RowPlace place, DrawRecord&& record, int64_t issueNumber) {
    // The index stored is the one the record gets from the push_back below. draws_, places_ and
    // generated_ must therefore grow together.
    const auto [at, added] = byIssue_.try_emplace(issueNumber, draws_.size());
    if (added) {
        draws_.push_back(std::move(record));
        places_.push_back(place);
        generated_.push_back(rowGenerated_);
        return true;
    }
    const DrawRecord& earlier = draws_[at->second];
    if (earlier.result == record.result) {
        generated_[at->second] = generated_[at->second] || rowGenerated_; // the same draw twice
        return true;
    }
    return fail(place,
                contradiction(record.issueNumber(), record.result, earlier.result, places_[at->second]));
}

bool DrawCollector::keepRow(RowPlace place, DrawRecord&& record, int64_t issueNumber) {
    const auto [at, added] = byIssue_.try_emplace(issueNumber, rows_.size());
    if (added) {
        // Copied before the record is moved into its row. The copy also outlasts that row's draw,
        // which a contradiction clears, so later rows of the issue still have a result to be
        // compared with.
        firstResults_.emplace(issueNumber, record.result);
        rows_.push_back(FeedRow{rowIssue_, std::move(record), rowGenerated_, {}});
        places_.push_back(place);
        return true;
    }
    const std::string& firstResult = firstResults_[issueNumber];
    if (firstResult == record.result) {
        return true; // the same draw twice
    }
    // Valid only until fail below appends to rows_, which may move its elements.
    FeedRow& first = rows_[at->second];
    const RowPlace firstPlace = places_[at->second];
    // Only the first contradiction marks the earlier row. With results A, B and C for one issue,
    // the row of A keeps the message about B, and the rows of B and C are each stored as bad,
    // compared with A.
    if (first.draw) {
        first.problem =
            firstPlace.text() + "：" + contradiction(record.issueNumber(), firstResult, record.result, place);
        first.draw.reset();
    }
    return fail(place, contradiction(record.issueNumber(), record.result, firstResult, firstPlace));
}

FeedRows DrawCollector::finishRows() {
    FeedRows read;
    if (!error_.empty()) {
        read.error = std::move(error_);
        return read;
    }
    read.ok = true;
    read.rows = std::move(rows_);
    return read;
}

DrawFileRead DrawCollector::finish(DrawFileForm form) {
    DrawFileRead read;
    read.form = form;
    // Draws read before the error stay behind in the collector, so the caller never gets part of a
    // text.
    if (!error_.empty()) {
        read.error = std::move(error_);
        return read;
    }
    read.ok = true;
    read.draws = std::move(draws_);
    // Handed over only when some draw is marked; otherwise the list stays empty, which callers
    // must read as none made up.
    if (std::find(generated_.begin(), generated_.end(), true) != generated_.end()) {
        read.generated = std::move(generated_);
    }
    return read;
}

} // namespace draws::drawfile
