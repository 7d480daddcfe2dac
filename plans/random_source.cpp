/*
 * Steps a 32-bit state and folds its raw values into a closed range. Seed 1 gives state 2745024
 * and raw value 41, so between(0, 9) returns 41 mod 10 = 1.
 */
#include "plans/random_source.h"

#include <utility>

namespace plans {
namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;
constexpr uint32_t kOutputMask = 0x7FFF;

} // namespace

int32_t RandomSource::nextValue() {
    state_ = state_ * kMultiplier + kIncrement; // unsigned: wraps modulo 2^32
    return static_cast<int32_t>((state_ >> 16) & kOutputMask);
}

int32_t RandomSource::between(int32_t lo, int32_t hi) {
    lo = lo < 0 ? 0 : lo;
    hi = hi < 0 ? 0 : hi;
    if (lo > hi) {
        std::swap(lo, hi);
    }
    if (lo == hi) {
        return lo;
    }
    // A span above 32768 is not covered fully, because a raw value ends at 32767.
    const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1; // at most 2^31
    return lo + static_cast<int32_t>(static_cast<uint32_t>(nextValue()) % span);
}

} // namespace plans
