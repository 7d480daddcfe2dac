#pragma once
// The one process-wide pseudo-random generator behind every forecast: a linear congruential generator
// (state * 214013 + 2531011 modulo 2^32, output bits 16..30). A forecast is a pure function of its seed
// because every forecast starts by reseeding this state. There is no lock: callers on several threads
// serialise their forecasts themselves.

#include <cstdint>

namespace plans {

// Sets the generator state to the 32-bit two's-complement value of the seed.
void seedRandom(int32_t seed);

// Advances the state and returns the next raw value, 0..32767.
int32_t nextRandomValue();

// A value between the two bounds, both included: a negative bound counts as 0, the bounds may come in
// either order, equal bounds give that value without advancing the generator; otherwise
// lo + (raw value mod (hi - lo + 1)).
int32_t randomBetween(int32_t lo, int32_t hi);

} // namespace plans
