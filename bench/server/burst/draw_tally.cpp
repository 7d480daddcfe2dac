/*
 * Collects, per issue, when it was admitted, when clients came to hold it and which calls failed.
 * A share fills its own tally and hands it over with toJson; the parent records the admissions and
 * merges each share with addJson. The time to hold a draw can therefore be worked out only in the
 * parent, where both sides meet.
 */
#include "bench/server/burst/draw_tally.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>

namespace burst {

uint64_t DrawFigures::failedCalls() const {
    return std::accumulate(failures.begin() + 1, failures.end(), uint64_t{0});
}

std::optional<int64_t> DrawFigures::heldWithinMs(double share, size_t clients) const {
    // Rounded up to whole clients: 99 % of 150 is 148.5, so the 149th earliest time counts. There
    // is no figure while fewer clients hold the draw or its admission is unknown.
    const auto needed = static_cast<size_t>(std::ceil(share * static_cast<double>(clients)));
    if (needed == 0 || heldMs.size() < needed || admittedMs == 0) {
        return std::nullopt;
    }
    // nth_element reorders its input, so it works on a copy; it puts just the one wanted time in
    // place, without a full sort.
    std::vector<int64_t> sorted = heldMs;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(needed - 1), sorted.end());
    // A client can hold a draw before the observer, asking every 100 ms, has seen it.
    return std::max<int64_t>(0, sorted[needed - 1] - admittedMs);
}

DrawFigures& DrawTally::at(const std::string& issue) {
    // Creates the entry on first mention, so a draw can be held or failed before its admission is
    // seen.
    DrawFigures& figures = draws_[issue];
    figures.issue = issue;
    return figures;
}

void DrawTally::admitted(const std::string& issue, int64_t nowMs) {
    DrawFigures& figures = at(issue);
    // An admittedMs of 0 means not yet admitted. Only the first call counts; a repeat changes
    // neither the time nor the order.
    if (figures.admittedMs == 0) {
        figures.admittedMs = nowMs;
        admittedOrder_.push_back(issue);
    }
}

void DrawTally::held(const std::string& issue, const std::string& result, int64_t nowMs) {
    DrawFigures& figures = at(issue);
    if (figures.heldMs.empty()) {
        figures.result = result;
    } else if (figures.result != result) {
        figures.resultsDiffer = true;
    }
    figures.heldMs.push_back(nowMs);
}

void DrawTally::failed(const std::string& awaitedIssue, Failure failure) {
    ++at(awaitedIssue).failures[static_cast<size_t>(failure)];
}

const DrawFigures* DrawTally::figures(const std::string& issue) const {
    const auto found = draws_.find(issue);
    return found == draws_.end() ? nullptr : &found->second;
}

bool DrawTally::heldByAll(const std::string& issue) const {
    const DrawFigures* found = figures(issue);
    // Counts the recorded times, not distinct clients, so held must be called once per client and
    // issue.
    return found != nullptr && found->heldMs.size() >= clients_;
}

std::string DrawTally::toJson() const {
    nlohmann::json json;
    json["wentBackwards"] = wentBackwards_;
    json["mostFailedPollsInARow"] = mostFailedPollsInARow_;
    json["draws"] = nlohmann::json::array();
    for (const auto& [issue, figures] : draws_) {
        // The admission time is left out, since the parent's observer supplies it.
        json["draws"].push_back({{"issue", issue},
                                 {"heldMs", figures.heldMs},
                                 {"result", figures.result},
                                 {"resultsDiffer", figures.resultsDiffer},
                                 {"failures", figures.failures}});
    }
    return json.dump();
}

bool DrawTally::addJson(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return false;
    }
    wentBackwards_ += json.value("wentBackwards", uint64_t{0});
    // A longest streak, so the shares' values are compared and not added.
    mostFailedPollsInARow_ = std::max(mostFailedPollsInARow_, json.value("mostFailedPollsInARow", 0));
    for (const auto& draw : json["draws"]) {
        DrawFigures& figures = at(draw["issue"].get<std::string>());
        const auto result = draw["result"].get<std::string>();
        const auto held = draw["heldMs"].get<std::vector<int64_t>>();
        // A share where nobody held the draw has no real result to offer; comparing it would
        // report a difference that does not exist.
        if (!held.empty()) {
            if (figures.heldMs.empty()) {
                figures.result = result;
            } else if (figures.result != result) {
                figures.resultsDiffer = true;
            }
        }
        // A difference found inside one share must survive the merge, even if the first results
        // agree.
        figures.resultsDiffer = figures.resultsDiffer || draw["resultsDiffer"].get<bool>();
        figures.heldMs.insert(figures.heldMs.end(), held.begin(), held.end());
        const auto failures = draw["failures"].get<std::vector<uint64_t>>();
        for (size_t i = 0; i < failures.size() && i < figures.failures.size(); ++i) {
            figures.failures[i] += failures[i];
        }
    }
    return true;
}

} // namespace burst
