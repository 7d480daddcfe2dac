/*
 * Takes the later of two moments, the issue's due time and the end of the wait after the last ask,
 * and gives the time left until then.
 */
#include "server/sources/relay_cadence.h"

#include <algorithm>

namespace server {

int64_t RelayCadence::retryMs() const {
    int64_t wait = timing_.askEveryMs;
    // With the default times: 20 s after one failure, 40 s after two, then 80 s cut to 60 s.
    // Stopping at the cap keeps the doubling short.
    for (int i = 0; i < failuresInRow_ && wait < timing_.mostEveryMs; ++i) {
        wait *= 2;
    }
    return failuresInRow_ == 0 ? wait : std::min(wait, timing_.mostEveryMs);
}

int64_t RelayCadence::waitMs(std::optional<int64_t> dueInMs, int64_t nowMs) const {
    int64_t wait = dueInMs.value_or(0);
    if (lastAskMs_) {
        wait = std::max(wait, *lastAskMs_ + retryMs() - nowMs);
    }
    return std::max<int64_t>(wait, 0);
}

void RelayCadence::asked(bool failed, int64_t nowMs) {
    lastAskMs_ = nowMs;
    constexpr int kEnoughFailures = 30; // the wait has long reached its most by then
    failuresInRow_ = failed ? std::min(failuresInRow_ + 1, kEnoughFailures) : 0;
}

} // namespace server
