#pragma once
// Issue numbers: a lottery-local day and its sequence 001 to 120; the issue after 120 is 001 of the
// next day.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr int kDrawsPerDay = 120;

struct Issue {
    std::chrono::sys_days date{};
    int sequence = 1; // 1 to kDrawsPerDay

    Issue next() const { return advancedBy(1); }
    // The issue `count` issues later (earlier when negative).
    Issue advancedBy(int64_t count) const;
    // How many issues `later` comes after this one (negative when it comes before).
    int64_t issuesUntil(const Issue& later) const;

    std::string dateText() const;     // 20261214
    std::string sequenceText() const; // 053
    std::string number() const;       // 20261214053

    auto operator<=>(const Issue&) const = default;
};

// The issue of a date text (eight digits) and a sequence text (three digits, 001 to 120).
std::optional<Issue> issueFromTexts(std::string_view dateText, std::string_view sequenceText);

} // namespace server
