#pragma once
// When a relay asks its upstream feed. Nothing is asked before the next issue is due; from its due
// time on the relay asks every askEveryMs until the issue appears, and while the upstream fails the
// wait doubles up to mostEveryMs. With nothing stored yet it asks at once. Pure arithmetic over the
// times it is given, so that the cadence is tested without waiting.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace server {

struct RelayTiming {
    int64_t askEveryMs = 10'000;              // while the next issue is overdue and the upstream answers
    int64_t mostEveryMs = 60'000;             // the longest wait while the upstream fails
    int64_t timeoutMs = 10'000;               // one ask, the connection included
    size_t mostAnswerBytes = size_t{1} << 20; // an answer beyond this is refused
};

class RelayCadence {
public:
    explicit RelayCadence(RelayTiming timing) : timing_(timing) {}

    // Milliseconds from `nowMs` until the next ask; 0: ask now. `dueInMs`: until the next issue is
    // due (0 or less: it is due); nothing when no draw is stored yet.
    int64_t waitMs(std::optional<int64_t> dueInMs, int64_t nowMs) const;
    // An ask ended at `nowMs`; `failed` when the upstream gave no usable answer.
    void asked(bool failed, int64_t nowMs);

    // The wait after the last ask: askEveryMs, or the back-off after failures in a row.
    int64_t retryMs() const;

private:
    RelayTiming timing_;
    std::optional<int64_t> lastAskMs_;
    int failuresInRow_ = 0;
};

} // namespace server
