/*
 * Turns the operator's text into a list of daily draw seconds and looks that list up by sequence
 * or by time. parseTimetable splits the text at commas; each piece goes through readRange for its
 * form and rangeProblem for its fit with the range before, and the first problem ends the parse
 * with a message. Only a fully accepted list reaches the Timetable constructor, which expands the
 * ranges without checking their order. Both lookups rely on the resulting seconds being ascending.
 */
#include "draws/timetable.h"

#include "text/split.h"
#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace draws {
namespace {

constexpr int32_t kSecondsPerMinute = 60;
constexpr int32_t kMinutesPerDay = 1440;
constexpr size_t kClockCharacters = 5; // HH:MM
constexpr size_t kMostStepDigits = 4;
constexpr size_t kMostQuotedCharacters = 40;

constexpr int32_t minuteOf(int32_t hour, int32_t minute) {
    return hour * 60 + minute;
}

// These give 23 + 73 + 24 = 120 draws. They do not pass through parseTimetable, so an edit here
// must itself keep them ordered, apart and evenly divided by their steps.
constexpr std::array<DrawRange, 3> kStandardRanges = {{
    {minuteOf(0, 5), minuteOf(1, 55), 5},
    {minuteOf(10, 0), minuteOf(22, 0), 10},
    {minuteOf(22, 5), minuteOf(24, 0), 5},
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// HH:MM as minutes after midnight; 24:00 only when it may end the day.
std::optional<int32_t> readClock(std::string_view text, bool mayBeMidnightAtEnd) {
    // The length is tested first, so the fixed positions can be indexed. Both hour digits are
    // required: "9:05" is refused.
    if (text.size() != kClockCharacters || text[2] != ':' || !isDigit(text[0]) || !isDigit(text[1]) ||
        !isDigit(text[3]) || !isDigit(text[4])) {
        return std::nullopt;
    }
    const int32_t hour = (text[0] - '0') * 10 + (text[1] - '0');
    const int32_t minute = (text[3] - '0') * 10 + (text[4] - '0');
    if (mayBeMidnightAtEnd && hour == 24 && minute == 0) {
        return kMinutesPerDay;
    }
    if (hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return minuteOf(hour, minute);
}

std::optional<int32_t> readStep(std::string_view text) {
    int32_t step = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), step);
    // from_chars accepts a leading minus and stops quietly at the first other character, hence the
    // tests of the first digit and of the end: "10x" is refused. The digit limit also refuses
    // "00010".
    if (text.empty() || text.size() > kMostStepDigits || !isDigit(text[0]) || ec != std::errc() ||
        end != text.data() + text.size() || step < 1 || step > kMinutesPerDay) {
        return std::nullopt;
    }
    return step;
}

// HH:MM-HH:MM/M, the end not before the start.
std::optional<DrawRange> readRange(std::string_view text) {
    const size_t dash = text.find('-');
    const size_t slash = text.find('/');
    // A slash before the dash would make the unsigned length slash - dash - 1 wrap round. Further
    // dashes or slashes stay inside a piece and are refused by its reader.
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    const auto first = readClock(text.substr(0, dash), false);
    const auto last = readClock(text.substr(dash + 1, slash - dash - 1), true);
    const auto step = readStep(text.substr(slash + 1));
    if (!first || !last || !step) {
        return std::nullopt;
    }
    return DrawRange{*first, *last, *step};
}

// A range as the operator wrote it, cut short when it is long.
std::string quoted(std::string_view range) {
    const bool cut = text::utf8Length(range) > kMostQuotedCharacters;
    return "「" + text::utf8Mid(range, 0, kMostQuotedCharacters) + (cut ? "…" : "") + "」";
}

TimetableParse refusal(std::string problem) {
    return TimetableParse{std::nullopt, std::move(problem)};
}

// What is wrong with a well-formed range after `previous` (null for the first), or nothing.
std::optional<std::string> rangeProblem(const DrawRange& range, const DrawRange* previous,
                                        std::string_view text, std::string_view previousText) {
    // A length of 0 is allowed and means a single draw. The remainder below cannot divide by zero,
    // because readStep refuses steps under 1. For 10:00-22:00/7 it is 720 % 7 = 6, so that range
    // is refused.
    const int32_t length = range.lastMinute - range.firstMinute;
    if (length < 0) {
        return quoted(text) + "的结束早于开始";
    }
    if (length % range.stepMinutes != 0) {
        return quoted(text) + "的间隔 " + std::to_string(range.stepMinutes) + " 分钟不能整除时段长度 " +
               std::to_string(length) + " 分钟";
    }
    // An equal minute is refused too, as it would hold two draws: after a range ending at 01:55
    // the next may start at 01:56.
    if (previous != nullptr && range.firstMinute <= previous->lastMinute) {
        return quoted(text) + "没有在前一时段" + quoted(previousText) +
               "结束之后开始（时段须按时间先后排列、互不重叠）";
    }
    return std::nullopt;
}

} // namespace

TimetableParse parseTimetable(std::string_view text) {
    std::vector<DrawRange> ranges;
    std::string_view previousText;
    int64_t issues = 0;
    for (std::string_view rest = text;;) {
        const size_t comma = rest.find(',');
        const std::string_view rangeText = text::trimBlanks(rest.substr(0, comma));
        // Only a wholly blank text gets this message. An empty piece beside a comma, such as a
        // trailing one, fails in readRange and is reported as malformed.
        if (comma == std::string_view::npos && rangeText.empty() && ranges.empty()) {
            return refusal("没有任何开奖时段");
        }
        const auto range = readRange(rangeText);
        if (!range) {
            return refusal(quoted(rangeText) + "不是 HH:MM-HH:MM/M 的形式（例如 10:00-22:00/10）");
        }
        // The pointer into ranges is used only during this call, before push_back can move the
        // elements.
        if (auto problem =
                rangeProblem(*range, ranges.empty() ? nullptr : &ranges.back(), rangeText, previousText)) {
            return refusal(std::move(*problem));
        }
        // Both ends are draws, hence the + 1: 10:00-22:00/10 gives 720 / 10 + 1 = 73.
        issues += (range->lastMinute - range->firstMinute) / range->stepMinutes + 1;
        if (issues > kMostIssuesPerDay) {
            return refusal("每天多于 " + std::to_string(kMostIssuesPerDay) + " 期");
        }
        ranges.push_back(*range);
        previousText = rangeText;
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    // The loop ends only after a range was added, so front() and back() exist.
    if (ranges.back().lastMinute == kMinutesPerDay && ranges.front().firstMinute == 0) {
        return refusal("最后一期在 24:00、第一期在 00:00：同一时刻不能开两期");
    }
    return TimetableParse{Timetable(ranges), {}};
}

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
    // Must come before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // bound.
    if (secondsOfDay_.empty()) {
        return 0;
    }
    // Widened before the subtraction so that the smallest int32_t cannot overflow. With 120
    // issues, sequence 0 reads element 0 and sequence 121 reads element 119.
    const auto index = std::clamp<int64_t>(int64_t{sequence} - 1, 0, issuesPerDay() - 1);
    return secondsOfDay_[static_cast<size_t>(index)];
}

int32_t Timetable::latestSequenceAt(int64_t secondOfDay) const {
    // The first draw after the moment stands at an index equal to the number of draws up to it,
    // which is the sequence sought. In the standard timetable second 299 gives 0, 300 gives 1 and
    // 86399 gives 119.
    const auto drawn = std::upper_bound(secondsOfDay_.begin(), secondsOfDay_.end(), secondOfDay);
    return static_cast<int32_t>(drawn - secondsOfDay_.begin());
}

} // namespace draws
