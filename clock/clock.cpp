/*
 * Implements the machine's clock over system_clock and steady_clock; one object without state
 * serves every caller.
 */
#include "clock/clock.h"

#include <chrono>

namespace clocks {
namespace {

class SystemClock final : public Clock {
public:
    int64_t unixSeconds() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
    int64_t monotonicMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace

const Clock& systemClock() {
    // Constructed on the first call, once even when threads race to it.
    static const SystemClock clock;
    return clock;
}

} // namespace clocks
