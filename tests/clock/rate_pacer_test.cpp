// The pacer behind the downloader's speed limit and the server's slowed release route, on a clock the
// test moves: the rates are exact and nothing sleeps.
#include "clock/clock.h"
#include "clock/rate_pacer.h"

#include <gtest/gtest.h>

namespace clocks {
namespace {

constexpr int64_t kLimit = 100 * 1024;
constexpr int64_t kPiece = kLimit / 20;
constexpr int64_t kDownloaderMinPiece = 1024;

// A pacer at the downloader's limit of 100 KiB/s on a clock that starts at 0.
class RatePacerTest : public ::testing::Test {
protected:
    void SetUp() override { pacer.setLimit(kLimit); }

    // Sends as fast as the pacer lets a sender that always has data at hand, moving the clock on to
    // each piece's time, until the clock would pass `untilMs`. Returns the bytes sent.
    int64_t sendUntil(int64_t untilMs) {
        constexpr int64_t kAvailableBytes = 1 << 20;
        int64_t sentBytes = 0;
        while (true) {
            if (const int64_t waitMs = pacer.waitMs(); waitMs > 0) {
                if (clock.monotonicMs() + waitMs > untilMs) {
                    return sentBytes;
                }
                clock.advanceMs(waitMs);
                continue;
            }
            const int64_t piece = pacer.pieceBytes(kAvailableBytes);
            pacer.sent(piece);
            sentBytes += piece;
        }
    }

    ManualClock clock;
    RatePacer pacer{clock, kDownloaderMinPiece};
};

TEST_F(RatePacerTest, HoldsTheRateExactly) {
    // Pieces of a twentieth of a second: the first at once, the next one 50 ms later.
    EXPECT_EQ(pacer.waitMs(), 0);
    EXPECT_EQ(pacer.pieceBytes(1 << 20), kPiece);
    pacer.sent(kPiece);
    EXPECT_EQ(pacer.waitMs(), 50);
    clock.advanceMs(49);
    EXPECT_EQ(pacer.waitMs(), 1);
    // By one second, a second's worth after the first piece; by 2.5 seconds, two and a half.
    EXPECT_EQ(sendUntil(1000), kLimit);
    EXPECT_EQ(sendUntil(2500), kLimit * 3 / 2);
    EXPECT_EQ(clock.monotonicMs(), 2500);
}

TEST_F(RatePacerTest, PiecesAreATwentiethOfASecondAtLeastTheMinimumAtMostWhatIsThere) {
    struct Case {
        int64_t limit;
        int64_t minPiece;
        int64_t available;
        int64_t piece;
    };
    const Case cases[] = {
        {kLimit, kDownloaderMinPiece, 1 << 20, kPiece},
        {kLimit, kDownloaderMinPiece, 3000, 3000},
        {10'000, kDownloaderMinPiece, 1 << 20, 1024},
        {10'000, 1, 1 << 20, 500},
        {10, 1, 1 << 20, 1},
        {0, kDownloaderMinPiece, 1 << 20, 1 << 20},
    };
    for (const Case& c : cases) {
        RatePacer other(clock, c.minPiece);
        other.setLimit(c.limit);
        EXPECT_EQ(other.pieceBytes(c.available), c.piece) << c.limit << " B/s, minimum " << c.minPiece;
    }
}

TEST_F(RatePacerTest, NoLimitNeverWaitsAndANewLimitCountsAfresh) {
    EXPECT_EQ(sendUntil(1000), kLimit + kPiece);
    pacer.setLimit(-5); // anything below 1 lifts it
    EXPECT_EQ(pacer.limit(), 0);
    EXPECT_EQ(pacer.waitMs(), 0);

    // Twice the rate, counted from the moment of the change, not from the transfer's start.
    pacer.setLimit(2 * kLimit);
    EXPECT_EQ(sendUntil(1500), kLimit + 2 * kPiece);
    // The same limit again changes nothing.
    pacer.setLimit(2 * kLimit);
    EXPECT_EQ(sendUntil(2000), kLimit);
}

TEST_F(RatePacerTest, AfterAStallAtMostOneSecondIsMadeUp) {
    EXPECT_EQ(sendUntil(1000), kLimit + kPiece);
    // Ten silent seconds (a slow link): a second's worth may go at once, not ten.
    clock.advanceSeconds(10);
    EXPECT_EQ(sendUntil(clock.monotonicMs()), kLimit + kPiece);
    EXPECT_EQ(sendUntil(clock.monotonicMs() + 1000), kLimit);
}

TEST_F(RatePacerTest, RestartCountsFromTheNextPiece) {
    EXPECT_EQ(sendUntil(1000), kLimit + kPiece);
    clock.advanceMs(400);
    // A new transfer after a pause: no credit for the pause; the piece after the first waits its 50 ms.
    pacer.restart();
    EXPECT_EQ(pacer.waitMs(), 0);
    pacer.sent(kPiece);
    EXPECT_EQ(pacer.waitMs(), 50);
}

} // namespace
} // namespace clocks
