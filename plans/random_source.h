#pragma once
// The pseudo-random generator behind every forecast: a linear congruential generator (state * 214013 +
// 2531011 modulo 2^32, output bits 16..30). Every forecast makes its own generator from its seed, so a
// forecast is a pure function of its seed and forecasts on several threads share nothing.

#include <cstdint>
#include <utility>

namespace plans {

class RandomSource {
public:
    // The state starts as the 32-bit two's-complement value of the seed.
    explicit RandomSource(int32_t seed) : state_(static_cast<uint32_t>(seed)) {}

    // Advances the state and returns the next raw value, 0..32767.
    int32_t nextValue() {
        state_ = state_ * kMultiplier + kIncrement; // unsigned: wraps modulo 2^32
        return static_cast<int32_t>((state_ >> 16) & kOutputMask);
    }

    // A value between the two bounds, both included: a negative bound counts as 0, the bounds may come
    // in either order, equal bounds give that value without advancing the generator; otherwise
    // lo + (raw value mod (hi - lo + 1)).
    int32_t between(int32_t lo, int32_t hi) {
        lo = lo < 0 ? 0 : lo;
        hi = hi < 0 ? 0 : hi;
        if (lo > hi) {
            std::swap(lo, hi);
        }
        if (lo == hi) {
            return lo;
        }
        const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1; // at most 2^31
        return lo + static_cast<int32_t>(static_cast<uint32_t>(nextValue()) % span);
    }

private:
    static constexpr uint32_t kMultiplier = 214013;
    static constexpr uint32_t kIncrement = 2531011;
    static constexpr uint32_t kOutputMask = 0x7FFF;

    uint32_t state_;
};

} // namespace plans
