#pragma once
// How far each relay source's clock is from this server's, as the Date of its answers tells: a wrong
// clock is noticed, not trusted. The door judges earliness by the earlier of the two clocks (draw_door.h);
// here the difference is kept for the figures (lottery_source_clock_offset_seconds) and /healthz, and a
// difference over kMostClockOffsetSeconds is logged once for each source. Thread-safe: each source's
// thread tells its own answers, the figures and /healthz read.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

inline constexpr int64_t kMostClockOffsetSeconds = 60;

class SourceClocks {
public:
    // The sources by name, as the logs name them.
    explicit SourceClocks(std::vector<std::string> names);

    // An answer of `source` came with the Date `dateUnix` (nothing: it had none) at `nowUnix` by this
    // server's clock.
    void heard(size_t source, std::optional<int64_t> dateUnix, int64_t nowUnix);
    // Seconds the source's clock was ahead of this server's at its last answer with a Date (behind when
    // negative); 0 before one came.
    int64_t offsetSeconds(size_t source) const;
    size_t count() const { return names_.size(); }
    // What /healthz adds: each source whose clock is off by more than kMostClockOffsetSeconds, or nothing.
    std::string notice() const;

private:
    struct Heard {
        std::optional<int64_t> offsetSeconds;
        bool warned = false;
    };

    std::vector<std::string> names_;
    mutable std::mutex mutex_; // guards heard_
    std::vector<Heard> heard_;
};

} // namespace server
