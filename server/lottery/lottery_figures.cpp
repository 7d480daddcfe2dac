/*
 * Feeds the lottery's figures to a metrics registry in two ways. Counters are created at
 * registration and kept as pointers, which the count methods add to as draws come in or are
 * refused. Gauges are callbacks that read the lottery only when the registry is scraped, so
 * nothing has to push their values.
 */
#include "server/lottery/lottery_figures.h"

#include "server/lottery/lottery.h"
#include "server/publish/metrics.h"

#include <algorithm>

namespace server {

void LotteryFigures::registerIn(Metrics& metrics, const Lottery& lottery) {
    for (const DrawOrigin origin : {DrawOrigin::Generated, DrawOrigin::Imported, DrawOrigin::Relayed}) {
        // The enum's value is the slot, and countAdmitted walks the same slots by index.
        admitted_[static_cast<size_t>(origin)] = &metrics.counter(
            "lottery_draws_admitted_total", "Draws admitted since the server started, by origin.",
            {{"origin", std::string(originName(origin))}});
    }
    for (const Refusal cause : kRefusals) {
        refused_[static_cast<size_t>(cause)] =
            &metrics.counter("lottery_rows_refused_total",
                             "Relayed rows set aside, by cause; each counted once while its source sends it.",
                             {{"cause", std::string(refusalName(cause))}});
    }
    // The callbacks hold the lottery by reference, so it must outlive the last scrape.
    metrics.readAtScrape("lottery_disputes_open", "Issues on which the sources or the store disagree.",
                         [&lottery] { return static_cast<double>(lottery.door().openDisputes()); });
    metrics.readAtScrape("lottery_newest_draw_issue", "The newest draw's issue number (date and sequence).",
                         [&lottery] {
                             const auto snapshot = lottery.current();
                             // 0 stands for no newest issue.
                             return snapshot->newestIssue ? std::stod(snapshot->newestIssue->number()) : 0.0;
                         });
    metrics.readAtScrape(
        "lottery_newest_draw_age_seconds", "Seconds since the newest draw was drawn.", [&lottery] {
            const auto drawn = draws::lotteryTimeToUnix(lottery.current()->pair.latest.time,
                                                        lottery.calendar().utcOffsetMinutes());
            // A draw time ahead of the clock reads as 0 rather than a negative age: drawn at 1000
            // and scraped at 990 gives 0, not -10. A time that cannot be converted gives 0 too.
            return drawn ? static_cast<double>(std::max<int64_t>(0, lottery.now() - *drawn)) : 0.0;
        });
    metrics.readAtScrape(
        "lottery_draw_late_seconds",
        "Seconds since the oldest due draw that is not here fell due; 0 when none is missing.",
        [&lottery] { return static_cast<double>(lottery.secondsLate()); });
}

void LotteryFigures::countAdmitted(const Admission& admission) {
    for (size_t origin = 0; origin < admission.admitted.size(); ++origin) {
        if (admitted_[origin] != nullptr) {
            admitted_[origin]->add(admission.admitted[origin]);
        }
    }
}

void LotteryFigures::countRefused(Refusal cause) {
    if (Counter* counter = refused_[static_cast<size_t>(cause)]) {
        counter->add();
    }
}

void LotteryFigures::countImported(std::optional<int64_t> importedNow) {
    // A failed read falls back on the last count, so it adds nothing and the baseline stays.
    const int64_t imported = importedNow.value_or(importedSeen_);
    Counter* counter = admitted_[static_cast<size_t>(DrawOrigin::Imported)];
    if (imported > importedSeen_ && counter != nullptr) {
        counter->add(static_cast<uint64_t>(imported - importedSeen_));
    }
    // The baseline moves even when nothing was added, and downwards too: from 100, a count of 103
    // adds 3, then 90 adds nothing, and 95 after that adds 5.
    importedSeen_ = imported;
}

} // namespace server
