/*
 * Paces a transfer by comparing the clock with the time at which the bytes counted by sent() are
 * due, counting from the first waitMs() after a reset.
 */
#include "clock/rate_pacer.h"

#include <algorithm>

namespace clocks {
namespace {
constexpr int64_t kMsPerSecond = 1000;
} // namespace

RatePacer::RatePacer(const Clock& clock, int64_t minPieceBytes)
    : clock_(clock), minPieceBytes_(std::max<int64_t>(1, minPieceBytes)) {}

void RatePacer::setLimit(int64_t bytesPerSecond) {
    const int64_t limit = std::max<int64_t>(0, bytesPerSecond);
    if (limit != limitBytesPerSecond_) {
        limitBytesPerSecond_ = limit;
        counting_ = false;
    }
}

int64_t RatePacer::pieceBytes(int64_t availableBytes) const {
    if (limitBytesPerSecond_ == 0) {
        return availableBytes;
    }
    // At 100000 bytes a second a piece is 5000 bytes, or minPieceBytes_ where that is larger.
    const int64_t piece = std::max(minPieceBytes_, limitBytesPerSecond_ / kPiecesPerSecond);
    return std::min(availableBytes, piece);
}

int64_t RatePacer::waitMs() {
    if (limitBytesPerSecond_ == 0) {
        return 0;
    }
    const int64_t nowMs = clock_.monotonicMs();
    if (!counting_) {
        counting_ = true;
        epochMs_ = nowMs;
        sentBytes_ = 0;
    }
    // After a stall the count restarts one second back: the wait is 0, and at 100000 bytes a
    // second about 100000 bytes may go before it rises again.
    if (nowMs - dueMs() > kMaxCreditMs) {
        epochMs_ = nowMs - kMaxCreditMs;
        sentBytes_ = 0;
    }
    return std::max<int64_t>(0, dueMs() - nowMs);
}

int64_t RatePacer::dueMs() const {
    // Rounded up: a piece never goes before its time.
    return epochMs_ + (sentBytes_ * kMsPerSecond + limitBytesPerSecond_ - 1) / limitBytesPerSecond_;
}

} // namespace clocks
