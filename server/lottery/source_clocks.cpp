/*
 * Keeps, for each source, the last difference between its clock and this server's, and words the
 * large ones for the log and the health notice. One mutex guards the differences, while the names
 * stay as constructed and are read without it.
 */
#include "server/lottery/source_clocks.h"

#include "server/log_line.h"

#include <cstdio>
#include <cstdlib>

namespace server {
namespace {

// Exactly 60 seconds either way still passes; 61 is too far.
bool tooFar(int64_t offsetSeconds) {
    return std::llabs(offsetSeconds) > kMostClockOffsetSeconds;
}

// "快 300 秒" or "慢 300 秒": how the source's clock stands against this server's.
std::string offsetText(int64_t offsetSeconds) {
    return (offsetSeconds > 0 ? "快 " : "慢 ") + std::to_string(std::llabs(offsetSeconds)) + " 秒";
}

} // namespace

// heard_ is sized from names_, which works because names_ is declared first.
SourceClocks::SourceClocks(std::vector<std::string> names)
    : names_(std::move(names)), heard_(names_.size()) {}

void SourceClocks::heard(size_t source, std::optional<int64_t> dateUnix, int64_t nowUnix) {
    // An answer without a Date leaves the last known difference standing.
    if (!dateUnix || source >= heard_.size()) {
        return;
    }
    const int64_t offset = *dateUnix - nowUnix;
    bool warn = false;
    {
        std::lock_guard lock(mutex_);
        Heard& heard = heard_[source];
        heard.offsetSeconds = offset;
        warn = tooFar(offset) && !heard.warned;
        // Never reset, so a clock that recovers and drifts again is not logged twice.
        heard.warned = heard.warned || warn;
    }
    // Logged after the lock is released, so readers do not wait for the output.
    if (warn) {
        logLine(stderr, "lottery-server：转发 " + names_[source] + "：其应答的 Date 比本机时钟" +
                            offsetText(offset) + "；是否提前以两者中较早的为准");
    }
}

int64_t SourceClocks::offsetSeconds(size_t source) const {
    std::lock_guard lock(mutex_);
    return source < heard_.size() ? heard_[source].offsetSeconds.value_or(0) : 0;
}

std::string SourceClocks::notice() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (size_t source = 0; source < heard_.size(); ++source) {
        // Judged by the last difference alone, so a source drops out once its clock is back in
        // range.
        if (const auto offset = heard_[source].offsetSeconds; offset && tooFar(*offset)) {
            text += "；来源 " + names_[source] + " 的时钟比本机" + offsetText(*offset);
        }
    }
    return text;
}

} // namespace server
