#pragma once
// The lottery's daily timetable: the seconds of a lottery-local day at which its issues are drawn.
// Sequences count 1, 2, ... through the day in timetable order; the day's issue count N ends the day, and
// the issue after N is 1 of the next day. The calendar (lottery_calendar.h), the server's schedule and
// the plans take N and the draw times from a Timetable value they are given, and from nowhere else.
//
// A timetable is a list of ranges, written HH:MM-HH:MM/M: a draw at the range's start and every M
// minutes up to and including its end (24:00 may end the last range). The standard timetable is the
// first design's 120 draws a day: 00:05-01:55/5, 10:00-22:00/10, 22:05-24:00/5. The operator gives
// it as the deployment setting lotteryTimetable (draws/deployment.h reads it with parseTimetable).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

struct DrawRange {
    int32_t firstMinute = 0; // minutes after lottery-local midnight of the range's first draw
    int32_t lastMinute = 0;  // ... and of its last; 1440 is the midnight that ends the day
    int32_t stepMinutes = 1; // minutes between two draws of the range
};

class Timetable {
public:
    // The standard timetable of 120 draws a day; lives as long as the process.
    static const Timetable& standard();

    // The draws of the ranges, in order. The ranges come ordered, without overlaps, each step dividing
    // its range, and hold at least one draw: whoever reads them from a text checks that.
    explicit Timetable(std::span<const DrawRange> ranges);

    // N: the number of issues a day.
    int32_t issuesPerDay() const { return static_cast<int32_t>(secondsOfDay_.size()); }
    // Seconds after local midnight at which the sequence is drawn (86400: the midnight that ends the
    // day). Sequences outside 1..N are held at the nearest end.
    int64_t secondOfDay(int32_t sequence) const;
    // The last sequence drawn at or before the second of the day; 0 before the day's first draw.
    int32_t latestSequenceAt(int64_t secondOfDay) const;

    bool operator==(const Timetable&) const = default;

private:
    std::vector<int32_t> secondsOfDay_; // element i: the draw time of sequence i + 1, ascending
};

// Issue numbers hold three digits of sequence.
inline constexpr int32_t kMostIssuesPerDay = 999;

struct TimetableParse {
    std::optional<Timetable> timetable;
    std::string problem; // when there is no timetable: what is wrong and where, for the operator
};

// Reads comma-separated ranges HH:MM-HH:MM/M (blanks around a range allowed). Refused, with the
// problem named: a range not of that form (hours 00-23, or 24:00 as an end; minutes 00-59; M from 1
// to 1440), a range that ends before it starts, a step that does not divide its range, a range that
// does not start after the one before it ends, a last draw at 24:00 with a first at 00:00 (one
// moment, two issues), more than 999 draws a day, or no range at all.
TimetableParse parseTimetable(std::string_view text);

} // namespace draws
