#pragma once
// What the simulator learns about each draw: when the server admitted it (seen by the observer),
// when each client came to hold it, the calls that failed while clients waited for it, by cause, and
// anything a client should never see (a draw going backwards, two results for one issue).

#include "bench/server/burst/exchange_loop.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace burst {

struct DrawFigures {
    std::string issue;
    int64_t admittedMs = 0; // 0 until the observer sees it
    std::vector<int64_t> heldMs;
    std::string result;
    bool resultsDiffer = false;
    std::array<uint64_t, kFailureKinds> failures{};

    uint64_t failedCalls() const;
    // Milliseconds from admission until `share` (0..1] of `clients` held the draw; nothing when fewer
    // than that share ever did.
    std::optional<int64_t> heldWithinMs(double share, size_t clients) const;
};

class DrawTally {
public:
    explicit DrawTally(size_t clients) : clients_(clients) {}

    void admitted(const std::string& issue, int64_t nowMs);
    void held(const std::string& issue, const std::string& result, int64_t nowMs);
    // A call failed while the client waited for `awaitedIssue`.
    void failed(const std::string& awaitedIssue, Failure failure);
    void wentBackwards() { ++wentBackwards_; }
    void pollEnded(int failedInARow) {
        mostFailedPollsInARow_ = std::max(mostFailedPollsInARow_, failedInARow);
    }

    // The issues admitted since the start, in order.
    const std::vector<std::string>& admittedIssues() const { return admittedOrder_; }
    const DrawFigures* figures(const std::string& issue) const;
    bool heldByAll(const std::string& issue) const;

    // The tally as JSON, and another share's tally added to this one (the clients run in several
    // processes, each under its own limit of open files).
    std::string toJson() const;
    bool addJson(const std::string& json);

    size_t clients() const { return clients_; }
    uint64_t wentBackwardsCount() const { return wentBackwards_; }
    int mostFailedPollsInARow() const { return mostFailedPollsInARow_; }

private:
    DrawFigures& at(const std::string& issue);

    size_t clients_;
    std::map<std::string, DrawFigures> draws_; // issue numbers of one length sort as drawn
    std::vector<std::string> admittedOrder_;
    uint64_t wentBackwards_ = 0;
    int mostFailedPollsInARow_ = 0;
};

} // namespace burst
