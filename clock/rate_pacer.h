#pragma once
// Holds a transfer to a rate in bytes a second. The sender asks how long to wait before its next piece
// may go and how large that piece may be, sends it and counts it; the waiting itself is the sender's, so
// that a stop can cut it short. A piece may go once the bytes sent before it keep to the limit: the
// first piece goes at once, and by any moment T after it no more than limit × T bytes and one piece have
// gone. The updater's downloader and the reference server's slowed release route pace this way.
//
//   RatePacer pacer(clock, minPieceBytes);
//   pacer.setLimit(bytesPerSecond);          // again whenever the limit may have changed
//   wait pacer.waitMs() milliseconds, and ask again, until it says 0;
//   const int64_t piece = pacer.pieceBytes(availableBytes);
//   send the piece; pacer.sent(piece);

#include "clock/clock.h"

#include <cstdint>

namespace clocks {

class RatePacer {
public:
    // A piece is a twentieth of a second's worth, so the rate is even within a second.
    static constexpr int64_t kPiecesPerSecond = 20;
    // A transfer that fell behind (a slow link, a slow reader) catches up by at most this much.
    static constexpr int64_t kMaxCreditMs = 1000;

    // Pieces are never smaller than minPieceBytes (at least one byte).
    RatePacer(const Clock& clock, int64_t minPieceBytes);

    // 0 or less lifts the limit. A changed limit counts afresh from the next piece on.
    void setLimit(int64_t bytesPerSecond);
    int64_t limit() const { return limitBytesPerSecond_; }

    // Counts afresh from the next piece on, as at the start of a new transfer.
    void restart() { counting_ = false; }

    // How many of `availableBytes` go in the next piece: all of them without a limit.
    int64_t pieceBytes(int64_t availableBytes) const;

    // Milliseconds until the next piece may go; 0 when it may go now.
    int64_t waitMs();

    void sent(int64_t bytes) { sentBytes_ += bytes; }

private:
    // The moment on the monotonic clock by which the bytes sent keep to the limit.
    int64_t dueMs() const;

    const Clock& clock_;
    int64_t minPieceBytes_;
    int64_t limitBytesPerSecond_ = 0;
    bool counting_ = false; // false: the next piece starts the count
    int64_t epochMs_ = 0;   // when the count started
    int64_t sentBytes_ = 0; // sent since epochMs_
};

} // namespace clocks
