#include "draws/draw_watcher.h"

#include "draws/lottery_time.h"
#include "text/utf8.h"

#include <atomic>
#include <map>

namespace draws {
namespace {

constexpr size_t kSequenceCharacters = 3;
constexpr std::string_view kFullWidthColon = "：";

// Shared by every watcher of the program. Atomic only so that a poll entered from another thread cannot
// tear them; the client itself polls from its one window thread.
std::atomic<bool> gPollBusy{false};
std::atomic<int64_t> gLastPollTime{0};

// A latest-issue text may end in a line break; it is not part of the issue number.
std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string twoDigits(int64_t value) {
    return (value <= 9 ? "0" : "") + std::to_string(value);
}

} // namespace

DrawWatcher::DrawWatcher(ServerApi& api, LotteryCalendar calendar, const clocks::Clock& clock)
    : api_(&api), calendar_(std::move(calendar)), clock_(&clock) {}

bool DrawWatcher::poll(DrawPair& scratch) {
    if (gPollBusy) {
        return false;
    }
    const int64_t now = clock_->unixSeconds();
    if (now < gLastPollTime + kPollGateSeconds || now < nextDrawTime_) {
        return false;
    }
    gLastPollTime = now;
    gPollBusy = true;

    // A failed latest-issue request (empty text) always goes on to the full request, also before any
    // draw is held, when the held sequence is empty too.
    const std::string answer = api_->fetchLatestIssue();
    const std::string_view latestIssue = withoutTrailingBlanks(answer);
    if (!latestIssue.empty() && text::utf8Right(latestIssue, kSequenceCharacters) == pair_.latest.sequence) {
        gPollBusy = false;
        return false;
    }
    const bool fetched = fetchNewest(scratch);
    gPollBusy = false;
    if (!fetched) {
        return false;
    }
    gLastPollTime = clock_->unixSeconds();
    if (scratch.latest.sequence == pair_.latest.sequence) {
        return false; // the full answer has not caught up with the latest issue yet
    }
    pair_ = scratch;
    // A time that cannot be read leaves the watcher due, polling every 6 seconds.
    nextDrawTime_ = lotteryTimeToUnix(pair_.next.time, calendar_.utcOffsetMinutes()).value_or(0);
    return true;
}

std::string DrawWatcher::countdownText() const {
    return formatRemaining(nextDrawTime_ - clock_->unixSeconds());
}

bool DrawWatcher::fetchNewest(DrawPair& scratch) {
    std::vector<std::string> fields;
    DrawPair read = scratch;
    // A newest draw that is no draw is refused as a failed fetch: the next poll asks again.
    if (!api_->fetchNewestDraw(fields) || !fillPairFromFields(fields, read) ||
        !isWellFormedDraw(read.latest, calendar_)) {
        return false;
    }
    scratch = std::move(read);
    return true;
}

std::vector<DrawRecord> DrawWatcher::drawsToTake(const DrawRecord& newestHeld, const DrawRecord& arrived) {
    const auto held = calendar_.issueFromTexts(newestHeld.date, newestHeld.sequence);
    const auto last = calendar_.issueFromTexts(arrived.date, arrived.sequence);
    std::vector<DrawRecord> draws;
    if (held && last && calendar_.issuesUntil(*held, *last) > 1) {
        draws = recentDrawsBetween(*held, *last);
    }
    draws.push_back(arrived);
    return draws;
}

std::vector<DrawRecord> DrawWatcher::recentDrawsBetween(const Issue& held, const Issue& arrived) {
    // Always the full count: the server may have drawn again since the newest draw came, and the rows
    // after `arrived` would otherwise push the oldest missing ones out of the answer.
    DrawTable table;
    if (!api_->fetchRecentDraws(kCatchUpDraws, table)) {
        return {};
    }
    std::map<Issue, DrawRecord> between; // ordered by issue, one record each
    for (const auto& row : table) {
        DrawRecord record = recordFromRow(row);
        const auto issue = calendar_.issueFromTexts(record.date, record.sequence);
        if (issue && held < *issue && *issue < arrived) {
            between.emplace(*issue, std::move(record));
        }
    }
    std::vector<DrawRecord> draws;
    draws.reserve(between.size());
    for (auto& entry : between) {
        draws.push_back(std::move(entry.second));
    }
    return draws;
}

std::string DrawWatcher::formatRemaining(int64_t seconds) {
    if (seconds < 0) {
        return {};
    }
    return twoDigits(seconds / 60) + std::string(kFullWidthColon) + twoDigits(seconds % 60);
}

bool DrawWatcher::pollBusy() {
    return gPollBusy;
}

void DrawWatcher::resetPollGate() {
    gPollBusy = false;
    gLastPollTime = 0;
}

} // namespace draws
