// A relayed answer of 2,000 rows (the most /feed.json gives, about 16 days of draws) through the one
// door: read row by row, judged, checked against the store and stored. Three cases: every row new (a
// relay's first answer), every row stored already (each later answer, the usual one), and one new row
// among 1,999 stored (the answer after a draw). The store is a real SQLite file in a temporary folder.

#include "draws/draw_file.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_door.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

namespace {

constexpr int kRows = 2000;
// 2026-01-01 00:00 UTC: every row of the answer is due.
constexpr int64_t kNow = 1'767'225'600;
const draws::LotteryCalendar kCalendar(draws::Timetable::standard(), 480);

// The feed of `rows` draws, newest first from `newest`, as another server's /feed.json writes them.
std::string answerText(const draws::Issue& newest, int rows) {
    std::mt19937 random(2019);
    nlohmann::json feed;
    feed["data"] = nlohmann::json::array();
    draws::Issue issue = newest;
    for (int i = 0; i < rows; ++i) {
        std::string opencode;
        for (int digit = 0; digit < 5; ++digit) {
            opencode += (digit > 0 ? "," : "") + std::to_string(random() % 10);
        }
        feed["data"].push_back({{"expect", issue.number()}, {"opencode", opencode}, {"origin", "relayed"}});
        issue = kCalendar.advancedBy(issue, -1);
    }
    return feed.dump();
}

const draws::Issue kNewest{std::chrono::sys_days{std::chrono::year{2025} / 12 / 31}, 100};

struct Relay {
    testsupport::TempDir directory;
    std::unique_ptr<server::DrawStore> store;
    std::unique_ptr<server::DrawDoor> door;

    Relay() {
        auto opened = server::DrawStore::open(directory.file("lottery.db"));
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            std::abort();
        }
        store = std::move(*opened);
        door = std::make_unique<server::DrawDoor>(*store, kCalendar,
                                                  server::DrawDoor::Rules{{"upstream"}, 1, false});
    }
    size_t admit(const std::string& text) {
        const draws::FeedRows read = draws::readFeedRows(text, kCalendar);
        const auto admission = door->admitAnswer(0, read.rows, kNow);
        return admission ? admission->admittedCount() : 0;
    }
};

void everyRowNew(benchmark::State& state) {
    const std::string text = answerText(kNewest, kRows);
    for (auto _ : state) {
        state.PauseTiming();
        auto relay = std::make_unique<Relay>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(relay->admit(text));
        state.PauseTiming();
        relay.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

void everyRowStored(benchmark::State& state) {
    const std::string text = answerText(kNewest, kRows);
    Relay relay;
    relay.admit(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(relay.admit(text));
    }
    state.counters["rows"] = kRows;
}

void oneRowNew(benchmark::State& state) {
    Relay relay;
    relay.admit(answerText(kNewest, kRows));
    draws::Issue newest = kNewest;
    for (auto _ : state) {
        state.PauseTiming();
        newest = kCalendar.next(newest);
        const std::string text = answerText(newest, kRows);
        state.ResumeTiming();
        benchmark::DoNotOptimize(relay.admit(text));
    }
    state.counters["rows"] = kRows;
}

BENCHMARK(everyRowNew)->Unit(benchmark::kMillisecond);
BENCHMARK(everyRowStored)->Unit(benchmark::kMillisecond);
BENCHMARK(oneRowNew)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
