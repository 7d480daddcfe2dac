#pragma once
// The lottery's calendar: which issue is which, and when each is drawn.
//
//   Issue            a lottery-local day and its sequence, 1 to N; the issue after N is 1 of the next day
//   Timetable        N and each sequence's time of day (timetable.h)
//   lottery time     the lottery's fixed UTC offset, dates and date-time texts (lottery_time.h)
//   LotteryCalendar  the three together: issue arithmetic, issue texts read back, due times
//
// Wiring: build one LotteryCalendar from the deployment's timetable and UTC offset and hand it (or its
// Timetable) to whatever counts issues or reads the time of a draw.

#include "draws/lottery_time.h"
#include "draws/timetable.h"

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace draws {

struct Issue {
    std::chrono::sys_days date{}; // the lottery-local day
    int32_t sequence = 1;         // 1 to the day's issue count

    std::string dateText() const;     // 20261214
    std::string sequenceText() const; // 053
    std::string number() const;       // 20261214053

    // clang-tidy 14 takes the defaulted comparison for a 0 used as a pointer.
    auto operator<=>(const Issue&) const = default; // NOLINT(modernize-use-nullptr)
};

class LotteryCalendar {
public:
    LotteryCalendar(Timetable timetable, int utcOffsetMinutes);

    const Timetable& timetable() const { return timetable_; }
    int32_t issuesPerDay() const { return timetable_.issuesPerDay(); }
    int utcOffsetMinutes() const { return utcOffsetMinutes_; }

    // The issue `count` issues later (earlier when negative).
    Issue advancedBy(const Issue& issue, int64_t count) const;
    Issue next(const Issue& issue) const { return advancedBy(issue, 1); }
    // How many issues `later` comes after `issue` (negative when it comes before).
    int64_t issuesUntil(const Issue& issue, const Issue& later) const;

    // The issue of a date text (eight digits) and a sequence text (three digits, 001 to N).
    std::optional<Issue> issueFromTexts(std::string_view dateText, std::string_view sequenceText) const;
    // The issue of an issue number: the eight-digit date followed by the three-digit sequence.
    std::optional<Issue> issueFromNumber(std::string_view number) const;

    // The moment the timetable draws the issue, in the lottery's local time.
    int64_t dueUnix(const Issue& issue) const;
    // The last issue the timetable draws at or before the moment.
    Issue latestDueAt(int64_t unixSeconds) const;

private:
    int64_t ordinal(const Issue& issue) const;

    Timetable timetable_;
    int utcOffsetMinutes_ = 0;
};

} // namespace draws
