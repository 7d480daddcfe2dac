// The web panel's statistics over a large store (server/publish/panel_statistics.h): what a new draw
// costs the panel (the draws after the last one counted read from SQLite, counted, and the section's
// markup made), what a poll costs while nothing is new, and the whole history counted afresh (the first
// request, or after draws were stored behind the newest). Stores of one and of five years at 120 draws
// a day, in a temporary SQLite file.
#include "draws/draw_file.h"
#include "draws/draw_statistics.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/lottery.h"
#include "server/publish/panel_statistics.h"
#include "server/publish/statistics_section.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kIssuesPerDay = 120;
constexpr int kDrawsAYear = 365 * kIssuesPerDay;
constexpr size_t kDrawsAnAdd = 10'000;
// 2030-01-01 00:00 UTC: every made-up draw is due.
constexpr int64_t kLater = 1'893'456'000;

// A store of `count` made-up draws from 2020-01-01 on, and the lottery over it, which makes no draws.
class MadeUpStore {
public:
    explicit MadeUpStore(int count) {
        server::LotterySettings settings;
        settings.mode = server::LotteryMode::Relays; // the draws given as one source's answers
        settings.relay.sourceNames = {"made-up"};
        auto opened = server::Lottery::open(directory_.file("lottery.db"), settings, clock_);
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            std::abort();
        }
        lottery_ = std::move(*opened);
        std::vector<draws::DrawRecord> batch;
        for (int i = 0; i < count; ++i) {
            batch.push_back(nextDraw());
            if (batch.size() == kDrawsAnAdd || i + 1 == count) {
                add(batch);
                batch.clear();
            }
        }
    }

    server::Lottery& lottery() { return *lottery_; }
    std::string latest() { return lottery_->current()->pair.latest.issueNumber(); }

    draws::DrawRecord nextDraw() {
        char result[8];
        std::snprintf(result, sizeof result, "%05u", static_cast<unsigned>(random_() % 100'000));
        draws::DrawRecord draw{issue_.dateText(), issue_.sequenceText(), "", result, 1};
        issue_ = calendar_.next(issue_);
        return draw;
    }
    void add(const std::vector<draws::DrawRecord>& draws) {
        const auto admission = lottery_->admitAnswer(0, draws::feedRowsOf(draws));
        if (!admission) {
            std::fprintf(stderr, "%s\n", admission.error().c_str());
            std::abort();
        }
    }

private:
    testsupport::TempDir directory_;
    clocks::ManualClock clock_{kLater};
    draws::LotteryCalendar calendar_{draws::Timetable::standard(), 480};
    draws::Issue issue_{std::chrono::sys_days{std::chrono::year{2020} / 1 / 1}, 1};
    std::mt19937 random_{2020};
    std::unique_ptr<server::Lottery> lottery_;
};

void panelSection(server::PanelStatistics& statistics, const std::string& latest) {
    const auto figures = statistics.upTo(latest);
    benchmark::DoNotOptimize(server::statisticsSection(**figures));
}

void BM_NewDraw(benchmark::State& state) {
    MadeUpStore store(static_cast<int>(state.range(0)));
    server::PanelStatistics statistics(store.lottery());
    panelSection(statistics, store.latest());
    for (auto _ : state) {
        state.PauseTiming();
        store.add({store.nextDraw()});
        const std::string latest = store.latest();
        state.ResumeTiming();
        panelSection(statistics, latest);
    }
}
BENCHMARK(BM_NewDraw)->Arg(kDrawsAYear)->Arg(5 * kDrawsAYear)->Unit(benchmark::kMicrosecond);

void BM_PollWhileNothingIsNew(benchmark::State& state) {
    MadeUpStore store(static_cast<int>(state.range(0)));
    server::PanelStatistics statistics(store.lottery());
    const std::string latest = store.latest();
    for (auto _ : state) {
        benchmark::DoNotOptimize(statistics.upTo(latest));
    }
}
BENCHMARK(BM_PollWhileNothingIsNew)->Arg(5 * kDrawsAYear)->Unit(benchmark::kMicrosecond);

void BM_WholeHistoryAfresh(benchmark::State& state) {
    MadeUpStore store(static_cast<int>(state.range(0)));
    const std::string latest = store.latest();
    for (auto _ : state) {
        server::PanelStatistics statistics(store.lottery());
        panelSection(statistics, latest);
    }
}
BENCHMARK(BM_WholeHistoryAfresh)->Arg(kDrawsAYear)->Arg(5 * kDrawsAYear)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
