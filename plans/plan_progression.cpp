// PlanManager: settling draws and issuing forecasts.
#include "plans/plan_manager.h"
#include "text/number.h"
#include "text/utf8.h"

#include <algorithm>
#include <charconv>

namespace plans {
namespace {

constexpr size_t kSequenceCharacters = 3;

// Keeps the low 32 bits, so 2147483648 becomes -2147483648. Callers add in 64 bits and cut
// afterwards, which avoids signed overflow in the seed sums.
int32_t wrapTo32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Also true for an empty text, which is why sequenceValue tests for that separately.
bool isAsciiDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A sequence text read as an integer (the usual three ASCII digits without detour).
int32_t sequenceValue(std::string_view sequence) {
    if (!sequence.empty() && sequence.size() <= kSequenceCharacters && isAsciiDigits(sequence)) {
        int32_t value = 0;
        for (const char c : sequence) {
            value = value * 10 + (c - '0');
        }
        return value;
    }
    return text::textToInt(sequence);
}

// The last three characters of an issue.
std::string_view lastSequence(std::string_view issue, std::string& storage) {
    // Three trailing bytes that are all ASCII digits are also three whole characters, so the issue
    // can be sliced by bytes without a copy.
    if (issue.size() >= kSequenceCharacters &&
        isAsciiDigits(issue.substr(issue.size() - kSequenceCharacters))) {
        return issue.substr(issue.size() - kSequenceCharacters);
    }
    // Here the result views storage, so the caller's string has to outlive it.
    storage = text::utf8Right(issue, kSequenceCharacters);
    return storage;
}

// The sequence number `offset` issues on: past the last issue of the day it is always 1.
int64_t sequenceAfter(std::string_view issue, int32_t offset, int32_t issuesPerDay) {
    std::string storage;
    const int64_t value = int64_t{sequenceValue(lastSequence(issue, storage))} + offset;
    // With 120 issues a day, 119 plus 3 gives 122 and so 1, not 2.
    return value > issuesPerDay ? 1 : value;
}

// Three digits with leading zeros; other values in plain decimal.
std::string sequenceText(int64_t value) {
    // A 64-bit value needs at most 20 characters, and only values below 100 get zeros in front, so
    // the buffer cannot run out.
    char buffer[24];
    char* at = buffer;
    if (value >= 0 && value < 10) {
        *at++ = '0';
        *at++ = '0';
    } else if (value >= 10 && value < 100) {
        *at++ = '0';
    }
    const auto end = std::to_chars(at, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The issue number read as a decimal number, minus one, written back.
std::string previousIssue(std::string_view issue) {
    // openRow starts a window one issue after the one it is given, so stepping back by one makes
    // the window start at the issue itself.
    return text::numberToText(text::textToNumber(issue) - 1);
}

} // namespace

bool PlanManager::splitDraw(std::string_view draw, DrawDigits& digits) {
    // Counts characters, not bytes, and leaves digits untouched when it refuses.
    if (text::utf8Length(draw) != kDrawDigitCount) {
        return false;
    }
    for (std::string& digit : digits) {
        const size_t size = text::utf8CharSize(draw);
        digit.assign(draw.substr(0, size));
        draw.remove_prefix(size);
    }
    return true;
}

std::string PlanManager::issueSeq(std::string_view issue, int32_t offset) const {
    return sequenceText(sequenceAfter(issue, offset, issuesPerDay_));
}

// The result says whether the draw could be split into digits. A salt of 0 still returns true
// although settleDraw then changes nothing.
bool PlanManager::processDraw(std::string_view issue, std::string_view draw, int32_t salt) {
    DrawDigits digits;
    if (!splitDraw(draw, digits)) {
        return false;
    }
    settleDraw(issue, draw, digits, salt);
    return true;
}

void PlanManager::settleDraw(std::string_view issue, std::string_view draw, const DrawDigits& digits,
                             int32_t salt) {
    if (salt == 0) {
        return;
    }
    const int64_t sequence = sequenceAfter(issue, 0, issuesPerDay_);
    const std::string settledSeq = sequenceText(sequence);
    // One seed serves all plans for this draw; openRow adds each plan's nameSeed to it.
    const int32_t seed = wrapTo32(int64_t{keySeed_} + sequence + salt);
    for (Plan& plan : plans_) {
        bool startsHere = plan.rows.empty();
        if (!startsHere && !isInWindow(plan.rows.back(), sequence)) {
            // This can remove the last row or clear them all, so a new row has to be opened before
            // back() is used again.
            endRowBeforeItsWindowRanOut(plan);
            startsHere = true;
        }
        if (startsHere) {
            // A first row, or the row after one that this draw lies outside of: its window starts at
            // the issue being settled.
            openRow(plan, previousIssue(issue), seed);
        }
        // Taken only now, because the steps above may have removed and added rows.
        PlanRow& row = plan.rows.back();
        row.settledSeq = settledSeq;
        row.settledDraw.assign(draw);
        // A hit closes the row at once, even with issues left: a window 007 to 009 that hits at
        // 008 is followed by a row starting at 009.
        if (plan.forecaster->验证预测(digits, row.forecast)) {
            row.state = RowState::Hit;
            openRow(plan, issue, seed);
        } else if (sequence == sequenceValue(row.lastSeq)) {
            // The window's last issue has passed without a hit. The call may clear the rows and
            // leave the row reference dangling, so nothing below may use it.
            endAsMiss(plan);
            openRow(plan, issue, seed);
        } else {
            row.state = RowState::Pending;
        }
    }
}

void PlanManager::endAsMiss(Plan& plan) const {
    // The state is set before the count, so this miss counts towards the reset: Miss, Hit, Miss
    // clears the plan. The caller then opens the next row.
    plan.rows.back().state = RowState::Miss;
    if (resetAfterMisses_ && countRecentStates(plan, RowState::Miss, 3, 2, false)) {
        plan.rows.clear();
    }
}

bool PlanManager::isInWindow(const PlanRow& row, int64_t sequence) {
    const int64_t first = sequenceValue(row.firstSeq);
    const int64_t last = sequenceValue(row.lastSeq);
    // A window running past the day's end has its last number below its first: 119 to 001 holds
    // 120 and 1, but not 50.
    if (first <= last) {
        return sequence >= first && sequence <= last;
    }
    return sequence >= first || sequence <= last; // round from N to 1
}

void PlanManager::endRowBeforeItsWindowRanOut(Plan& plan) const {
    // A row that no draw was ever written to is dropped, so it does not count as a miss; one with
    // a draw ends as a miss.
    if (plan.rows.back().settledSeq.empty()) {
        plan.rows.pop_back(); // its window had no draw
        return;
    }
    endAsMiss(plan);
}

bool PlanManager::countRecentStates(const Plan& plan, RowState state, int32_t span, int32_t needed,
                                    bool consecutive) {
    const auto rowCount = static_cast<int64_t>(plan.rows.size());
    if (rowCount < needed) {
        return false;
    }
    // Rows are numbered from 1 here: with five rows and a span of 3 the loop visits 5, 4 and 3.
    // With fewer rows than the span it stops at 1.
    const int64_t lowest = std::max<int64_t>(1, rowCount - span + 1);
    int32_t counted = 0;
    for (int64_t i = rowCount; i >= lowest; --i) {
        if (plan.rows[static_cast<size_t>(i - 1)].state == state) {
            if (++counted >= needed) {
                return true;
            }
        } else if (consecutive) {
            return false;
        }
    }
    return false;
}

void PlanManager::openRow(Plan& plan, std::string_view issue, int32_t seed) {
    PlanRow row;
    // The issue passed in is the one before the window: issue 007 with a window of 3 gives 008 to
    // 010.
    row.firstSeq = issueSeq(issue, 1);
    row.lastSeq = issueSeq(issue, plan.window);
    row.forecast = plan.forecaster->取下期预测(wrapTo32(int64_t{seed} + plan.nameSeed));
    // Dropping the oldest row before adding keeps a full plan at maxRows_; 0 means no limit.
    if (maxRows_ != 0 && !plan.rows.empty() && static_cast<int64_t>(plan.rows.size()) >= maxRows_) {
        plan.rows.pop_front();
    }
    plan.rows.push_back(std::move(row));
}

} // namespace plans
