#include "draws/timetable.h"

#include <algorithm>
#include <array>

namespace draws {
namespace {

constexpr int32_t kSecondsPerMinute = 60;

constexpr int32_t minuteOf(int32_t hour, int32_t minute) {
    return hour * 60 + minute;
}

constexpr std::array<DrawRange, 3> kStandardRanges = {{
    {minuteOf(0, 5), minuteOf(1, 55), 5},
    {minuteOf(10, 0), minuteOf(22, 0), 10},
    {minuteOf(22, 5), minuteOf(24, 0), 5},
}};

} // namespace

const Timetable& Timetable::standard() {
    static const Timetable timetable(kStandardRanges);
    return timetable;
}

Timetable::Timetable(std::span<const DrawRange> ranges) {
    for (const DrawRange& range : ranges) {
        const int32_t step = std::max(range.stepMinutes, 1); // a step of 0 must not loop for ever
        for (int32_t minute = range.firstMinute; minute <= range.lastMinute; minute += step) {
            secondsOfDay_.push_back(minute * kSecondsPerMinute);
        }
    }
}

int64_t Timetable::secondOfDay(int32_t sequence) const {
    if (secondsOfDay_.empty()) {
        return 0;
    }
    const auto index = std::clamp<int64_t>(int64_t{sequence} - 1, 0, issuesPerDay() - 1);
    return secondsOfDay_[static_cast<size_t>(index)];
}

int32_t Timetable::latestSequenceAt(int64_t secondOfDay) const {
    const auto drawn = std::upper_bound(secondsOfDay_.begin(), secondsOfDay_.end(), secondOfDay);
    return static_cast<int32_t>(drawn - secondsOfDay_.begin());
}

} // namespace draws
