#pragma once
// The lottery's figures in the server's registry (publish/metrics.h): draws admitted by origin (the
// imports another process stored included), rows refused by cause, disputes open, the newest draw's
// issue and age, and the lateness. Registered once, before the lottery's threads run; counting before
// that counts nothing.

#include "server/lottery/draw_door.h"

#include <array>
#include <cstdint>
#include <optional>

namespace server {

class Counter;
class Lottery;
class Metrics;

class LotteryFigures {
public:
    // `importedAtStart`: the imported draws stored when the lottery opened, which no import counts here.
    explicit LotteryFigures(int64_t importedAtStart) : importedSeen_(importedAtStart) {}

    // Registers every figure in `metrics`, which outlives the lottery's use; the gauges read `lottery`.
    void registerIn(Metrics& metrics, const Lottery& lottery);

    void countAdmitted(const Admission& admission);
    void countRefused(Refusal cause);
    // The store's count of imported draws now (nothing when it could not be read): those beyond the
    // last count were stored by another process and are counted as admitted. One caller at a time.
    void countImported(std::optional<int64_t> importedNow);

private:
    std::array<Counter*, 3> admitted_{};               // by DrawOrigin
    std::array<Counter*, kRefusals.size()> refused_{}; // by Refusal
    int64_t importedSeen_ = 0;
};

} // namespace server
