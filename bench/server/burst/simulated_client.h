#pragma once
// One simulated client, following the client's draw watcher step by step: counting down to the next
// draw's announced time without traffic; once due, on its draw clock's tick (every 300 ms, at a phase
// of its own), at most one poll every 6 s: the latest-issue text first, and only when its last three
// characters differ from the sequence held, a key request and the enciphered "newestdraw" call. A new
// issue that is not the one right after the held one brings the draws in between from "select_draw"
// (the client's catch-up). Every request comes from the client's own loopback address.

#include "bench/server/burst/client_wire.h"
#include "bench/server/burst/draw_tally.h"
#include "bench/server/burst/exchange_loop.h"
#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"

#include <cstdint>
#include <string>

namespace burst {

// What every simulated client shares.
struct ClientWorld {
    ExchangeLoop& loop;
    const ClientWire& wire;
    const draws::LotteryCalendar& calendar;
    Endpoint drawUrl;        // the init answer's drawurl
    Endpoint latestIssueUrl; // the init answer's newphase
    DrawTally& tally;
};

class SimulatedClient final : public ExchangeOwner {
public:
    static constexpr int64_t kTickMs = 300;
    static constexpr int64_t kPollGateSeconds = 6;

    SimulatedClient(ClientWorld& world, uint32_t address, int64_t tickPhaseMs);

    // Holds the pair, as after the client's start-up, and counts down to its next draw.
    void begin(const draws::DrawPair& held);

    void onAnswer(Answer answer) override;
    void onWake() override;

    const draws::DrawPair& pair() const { return pair_; }

private:
    enum class Step { Idle, LatestIssue, Key, Call, CatchUpKey, CatchUpCall };

    void scheduleNextPoll();
    void askKey(Step keyStep);
    void onLatestIssue(const Answer& answer);
    void onKey(const Answer& answer);
    void onNewest(const Answer& answer);
    void onCatchUp(const Answer& answer);
    void takeArrived(std::vector<draws::DrawRecord> between);
    void fail(Failure failure);
    void endPoll();

    ClientWorld& world_;
    uint32_t address_;
    int64_t tickPhaseMs_;
    Step step_ = Step::Idle;
    draws::DrawPair pair_;
    draws::DrawPair arrived_;
    int64_t nextDrawUnix_ = 0;
    int64_t lastPollUnix_ = 0;
    int rand_ = 0;
    bool pollFailed_ = false;
    int failedPollsInARow_ = 0;
};

} // namespace burst
