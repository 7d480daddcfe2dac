#include "draws/draw_file_rows.h"

#include "draws/lottery_time.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace draws::drawfile {
namespace {

constexpr size_t kMostQuotedBytes = 32;
constexpr size_t kDateDigits = 8;
constexpr size_t kSequenceDigits = 3;
constexpr size_t kResultDigits = 5;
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

DrawCollector::DrawCollector(int32_t issuesPerDay, const LotteryCalendar* calendar, FieldNames names)
    : issuesPerDay_(issuesPerDay), calendar_(calendar), names_(names) {}

void DrawCollector::reserve(size_t draws) {
    draws_.reserve(draws);
    places_.reserve(draws);
    byIssue_.reserve(draws);
}

bool DrawCollector::fail(RowPlace place, std::string_view problem) {
    return failText(place.text() + ": " + std::string(problem));
}

bool DrawCollector::failText(std::string problem) {
    if (error_.empty()) {
        error_ = std::move(problem);
    }
    return false;
}

bool DrawCollector::addIssueRow(RowPlace place, std::string_view issue, std::string_view result,
                                std::string_view time, std::string_view seedBase) {
    if (issue.empty()) {
        return fail(place, std::string(names_.issue) + " is missing");
    }
    if (!isDigits(issue, kDateDigits + kSequenceDigits)) {
        return fail(place, std::string(names_.issue) + " " + quoted(issue) + " is not eleven digits");
    }
    const auto checked = checkIssue(place, issue.substr(0, kDateDigits), issue.substr(kDateDigits));
    return checked && addChecked(place, *checked, result, time, seedBase);
}

bool DrawCollector::addTableRow(RowPlace place, std::string_view date, std::string_view sequence,
                                std::string_view result, std::string_view time, std::string_view seedBase) {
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
std::optional<Issue> DrawCollector::checkIssue(RowPlace place, std::string_view date,
                                               std::string_view sequence) {
    const auto day = parseCompactDate(date);
    const auto value = static_cast<int32_t>(digitsValue(sequence));
    if (day && value >= 1 && value <= issuesPerDay_) {
        return Issue{*day, value};
    }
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

bool DrawCollector::addChecked(RowPlace place, const Issue& issue, std::string_view result,
                               std::string_view time, std::string_view seedBase) {
    if (!isDigits(result, kResultDigits)) {
        return fail(place,
                    std::string(names_.result) +
                        (result.empty() ? " is missing" : " " + quoted(result) + " is not five digits"));
    }
    DrawRecord record;
    record.date = issue.dateText();
    record.sequence = issue.sequenceText();
    record.result = result;
    const std::string number = record.date + record.sequence;
    if (!checkTime(place, issue, time, record.time) ||
        !checkSeedBase(place, number, seedBase, record.seedBase)) {
        return false;
    }
    return keepOnce(place, std::move(record), digitsValue(number));
}

bool DrawCollector::checkTime(RowPlace place, const Issue& issue, std::string_view time, std::string& out) {
    if (time.empty()) {
        if (calendar_ != nullptr) {
            out = localTimeText(calendar_->dueUnix(issue), calendar_->utcOffsetMinutes());
        }
        return true;
    }
    // Read and written in the same zone: only the form changes. (24:00 of the year 9999's last day
    // would need a fifth digit of year.)
    const auto moment = lotteryTimeToUnix(time, 0);
    if (moment) {
        out = localTimeText(*moment, 0);
    }
    if (!moment || out.size() != kTimeCharacters) {
        return fail(place, std::string(names_.time) + " " + quoted(time) +
                               " is not a date and time (YYYY-MM-DD HH:MM:SS)");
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
        return fail(place, std::string(names_.seedBase) + " " + quoted(seedBase) +
                               " is not a whole number from 1 to 2147483647");
    }
    out = static_cast<int32_t>(value);
    return true;
}

bool DrawCollector::keepOnce(RowPlace place, DrawRecord&& record, int64_t issueNumber) {
    const auto [at, added] = byIssue_.try_emplace(issueNumber, draws_.size());
    if (added) {
        draws_.push_back(std::move(record));
        places_.push_back(place);
        return true;
    }
    const DrawRecord& earlier = draws_[at->second];
    if (earlier.result == record.result) {
        return true; // the same draw twice
    }
    return fail(place, "issue " + record.issueNumber() + " has result " + record.result + " here and " +
                           earlier.result + " on " + places_[at->second].text());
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
    return read;
}

} // namespace draws::drawfile
