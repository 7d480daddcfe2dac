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
constexpr size_t kMostSeedBaseDigits = 10;
constexpr size_t kTimeCharacters = 19; // YYYY-MM-DD HH:MM:SS

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDigits(std::string_view text, size_t count) {
    return text.size() == count && allDigits(text);
}

int64_t digitsValue(std::string_view digits) {
    int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string RowPlace::text() const {
    return kind == Kind::Line ? "line " + std::to_string(number) : "data[" + std::to_string(number) + "]";
}

std::string quoted(std::string_view value) {
    if (value.size() <= kMostQuotedBytes) {
        return "'" + std::string(value) + "'";
    }
    size_t cut = kMostQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut; // not inside a UTF-8 character
    }
    return "'" + std::string(value.substr(0, cut)) + "…'";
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
        return failText(place.text() + ": " + std::string(problem));
    }
    rows_.push_back(FeedRow{std::string(issue.empty() ? std::string_view(rowIssue_) : issue), std::nullopt,
                            rowGenerated_, place.text() + ": " + std::string(problem)});
    places_.push_back(place);
    return true;
}

bool DrawCollector::failText(std::string problem) {
    if (error_.empty()) {
        error_ = std::move(problem);
    }
    return false;
}

bool DrawCollector::addIssueRow(RowPlace place, std::string_view issue, std::string_view result,
                                std::string_view time, std::string_view seedBase, bool generated) {
    rowIssue_ = issue;
    rowGenerated_ = generated;
    if (issue.empty()) {
        return fail(place, std::string(names_.issue) + " is missing");
    }
    if (!isDigits(issue, kDateDigits + kSequenceDigits)) {
        return fail(place, std::string(names_.issue) + " " + quoted(issue) + " is not eleven digits");
    }
    const std::string_view date = issue.substr(0, kDateDigits);
    const std::string_view sequence = issue.substr(kDateDigits);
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
        return fail(place,
                    date.empty() ? "date is missing" : "date " + quoted(date) + " is not eight digits");
    }
    if (!isDigits(sequence, kSequenceDigits)) {
        return fail(place, sequence.empty() ? "sequence is missing"
                                            : "sequence " + quoted(sequence) + " is not three digits");
    }
    const auto checked = checkIssue(place, date, sequence);
    return checked && addChecked(place, *checked, result, time, seedBase);
}

// Eight digits of date and three of sequence, already checked for their form.
std::optional<Issue> DrawCollector::issueOf(std::string_view date, std::string_view sequence) const {
    const auto day = parseCompactDate(date);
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
    const auto day = parseCompactDate(date);
    const std::string issue = std::string(date) + std::string(sequence);
    if (!day) {
        fail(place, "issue " + quoted(issue) + ": no such date");
    } else {
        const Issue lastOfTheDay{*day, issuesPerDay_};
        fail(place,
             "issue " + quoted(issue) + ": the sequence must be 001 to " + lastOfTheDay.sequenceText());
    }
    return std::nullopt;
}

bool DrawCollector::checkResult(RowPlace place, std::string_view result) {
    if (isDrawResult(result)) {
        return true;
    }
    fail(place, std::string(names_.result) +
                    (result.empty() ? " is missing" : " " + quoted(result) + " is not five digits"));
    return false;
}

bool DrawCollector::addChecked(RowPlace place, const Issue& issue, std::string_view result,
                               std::string_view time, std::string_view seedBase) {
    if (!checkResult(place, result)) {
        return mode_ == Mode::RowByRow;
    }
    DrawRecord record;
    record.date = issue.dateText();
    record.sequence = issue.sequenceText();
    record.result = result;
    const std::string number = record.date + record.sequence;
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
        fail(place,
             std::string(names_.time) + " " + quoted(time) + " is not a date and time (YYYY-MM-DD HH:MM:SS)");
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
    const int64_t value =
        seedBase.size() <= kMostSeedBaseDigits && allDigits(seedBase) ? digitsValue(seedBase) : 0;
    if (value < 1 || value > INT32_MAX) {
        fail(place, std::string(names_.seedBase) + " " + quoted(seedBase) +
                        " is not a whole number from 1 to 2147483647");
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

bool DrawCollector::keepOnce(RowPlace place, DrawRecord&& record, int64_t issueNumber) {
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
    return fail(place, "issue " + record.issueNumber() + " has result " + record.result + " here and " +
                           earlier.result + " on " + places_[at->second].text());
}

bool DrawCollector::keepRow(RowPlace place, DrawRecord&& record, int64_t issueNumber) {
    const auto [at, added] = byIssue_.try_emplace(issueNumber, rows_.size());
    if (added) {
        firstResults_.emplace(issueNumber, record.result);
        rows_.push_back(FeedRow{rowIssue_, std::move(record), rowGenerated_, {}});
        places_.push_back(place);
        return true;
    }
    const std::string& firstResult = firstResults_[issueNumber];
    if (firstResult == record.result) {
        return true; // the same draw twice
    }
    FeedRow& first = rows_[at->second];
    const RowPlace firstPlace = places_[at->second];
    if (first.draw) {
        first.problem = firstPlace.text() + ": issue " + record.issueNumber() + " has result " + firstResult +
                        " here and " + record.result + " on " + place.text();
        first.draw.reset();
    }
    return fail(place, "issue " + record.issueNumber() + " has result " + record.result + " here and " +
                           firstResult + " on " + firstPlace.text());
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
    if (!error_.empty()) {
        read.error = std::move(error_);
        return read;
    }
    read.ok = true;
    read.draws = std::move(draws_);
    if (std::find(generated_.begin(), generated_.end(), true) != generated_.end()) {
        read.generated = std::move(generated_);
    }
    return read;
}

} // namespace draws::drawfile
