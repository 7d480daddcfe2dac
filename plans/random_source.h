#pragma once
// The pseudo-random generator behind every forecast: a linear congruential generator (state * 214013 +
// 2531011 modulo 2^32, output bits 16..30). Every forecast makes its own generator from its seed, so a
// forecast is a pure function of its seed and forecasts on several threads share nothing.

#include <cstdint>

namespace plans {

class RandomSource {
public:
    // The state starts as the 32-bit two's-complement value of the seed.
    explicit RandomSource(int32_t seed) : state_(static_cast<uint32_t>(seed)) {}

    // Advances the state and returns the next raw value, 0..32767.
    int32_t nextValue();

    // A value between the two bounds, both included: a negative bound counts as 0, the bounds may come
    // in either order, equal bounds give that value without advancing the generator; otherwise
    // lo + (raw value mod (hi - lo + 1)).
    int32_t between(int32_t lo, int32_t hi);

private:
    uint32_t state_;
};

} // namespace plans
