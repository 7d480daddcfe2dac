// Plans at scale: the back-test over 1,000 days of draws (checking, settling and rendering as
// plan-backtest does, without the process and its I/O), its summary of every standard bet type over
// the same draws, the rebuild over the 50 latest draws the client runs on every period switch for each
// of the eleven bet types, and a plan's odds the first time and once known.
#include "draws/timetable.h"
#include "plans/hit_odds.h"
#include "plans/plan_name_grammar.h"
#include "plans/plan_view.h"
#include "tools/plan-backtest/backtest.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const size_t kIssuesPerDay = static_cast<size_t>(draws::Timetable::standard().issuesPerDay());
const size_t kThousandDays = 1000 * kIssuesPerDay;

// One draw of a made-up history, oldest first: sequence 001..120 a day, random results and seedBases.
draws::DrawRecord madeUpDraw(size_t index, std::mt19937& random) {
    draws::DrawRecord draw;
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%08zu", 20000101 + index / kIssuesPerDay);
    draw.date = buffer;
    std::snprintf(buffer, sizeof buffer, "%03zu", 1 + index % kIssuesPerDay);
    draw.sequence = buffer;
    draw.time = "2020-01-01 12:00:00";
    std::snprintf(buffer, sizeof buffer, "%05u", static_cast<unsigned>(random() % 100000));
    draw.result = buffer;
    draw.seedBase = static_cast<int32_t>(1 + random() % 0x7FFFFFFE);
    return draw;
}

// The draw table text of `count` draws, newest first.
std::string historyText(size_t count) {
    std::mt19937 random(20170204);
    std::vector<std::string> lines;
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        lines.push_back(draws::drawTableLine(madeUpDraw(i, random)));
    }
    std::string text;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        text += *line;
        text += "\r\n";
    }
    return text;
}

void backtest(benchmark::State& state, const char* planName) {
    const std::string text = historyText(kThousandDays);
    backtest::Options options;
    options.planName = planName;
    size_t textBytes = 0;
    for (auto _ : state) {
        const auto planText = backtest::runBacktest(options, text);
        if (!planText) {
            state.SkipWithError(planText.error().c_str());
            return;
        }
        textBytes = planText->size();
        benchmark::DoNotOptimize(planText->data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kThousandDays));
    state.counters["planTextBytes"] = static_cast<double>(textBytes);
}
BENCHMARK_CAPTURE(backtest, 后一大小, "后一大小")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(backtest, 后二单式50注, "后二单式50注")->Unit(benchmark::kMillisecond);

void summaryOfAll(benchmark::State& state) {
    const std::string text = historyText(kThousandDays);
    backtest::Options options;
    options.report.summary = true;
    options.report.all = true;
    for (auto _ : state) {
        const auto summary = backtest::runSummary(options, text);
        if (!summary) {
            state.SkipWithError(summary.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(summary->plans.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kThousandDays));
}
BENCHMARK(summaryOfAll)->Unit(benchmark::kMillisecond);

// A plan of the name with one open row, forecast with an arbitrary seed.
plans::Plan planWithOpenRow(const char* planName) {
    plans::Plan plan;
    plan.name = planName;
    plan.forecaster = plans::readPlanName(planName, planName).forecaster;
    plan.window = 3;
    plans::PlanRow row;
    row.forecast = plan.forecaster->取下期预测(20170204);
    plan.rows.push_back(row);
    return plan;
}

// The first time: nothing known yet, the count is made.
void oddsFirstTime(benchmark::State& state, const char* planName) {
    const plans::Plan plan = planWithOpenRow(planName);
    for (auto _ : state) {
        plans::HitOdds odds;
        benchmark::DoNotOptimize(odds.planRateText(plan));
    }
}

// Once known, as on every later draw: the forecast's shape is looked up.
void oddsKnown(benchmark::State& state, const char* planName) {
    const plans::Plan plan = planWithOpenRow(planName);
    plans::HitOdds odds;
    odds.planHits(plan);
    for (auto _ : state) {
        benchmark::DoNotOptimize(odds.planRateText(plan));
    }
}

#define ODDS_BENCHMARKS(label, name)                                                                         \
    BENCHMARK_CAPTURE(oddsFirstTime, label, name)->Unit(benchmark::kMicrosecond);                            \
    BENCHMARK_CAPTURE(oddsKnown, label, name)->Unit(benchmark::kMicrosecond)
ODDS_BENCHMARKS(五星独胆, "五星独胆");
ODDS_BENCHMARKS(前中后组三复式, "前中后组三复式");
ODDS_BENCHMARKS(五星和值单双, "五星和值单双");
ODDS_BENCHMARKS(五星和值大小, "五星和值大小");
ODDS_BENCHMARKS(后一单双, "后一单双");
ODDS_BENCHMARKS(后一大小, "后一大小");
ODDS_BENCHMARKS(后一五码, "后一五码");
ODDS_BENCHMARKS(后三组六复式, "后三组六复式");
ODDS_BENCHMARKS(后三组三复式, "后三组三复式");
ODDS_BENCHMARKS(后二单式50注, "后二单式50注");
ODDS_BENCHMARKS(前三复式5x5x5注, "前三复式5*5*5注");
// The largest forecast a plan name allows: 30,000 five-digit numbers.
ODDS_BENCHMARKS(后五单式30000注, "后五单式30000注");

void regenerate(benchmark::State& state, const char* planName) {
    std::mt19937 random(4711);
    std::vector<draws::DrawRecord> recentDraws;
    for (size_t i = 0; i < plans::PlanView::kRebuildDraws; ++i) {
        recentDraws.insert(recentDraws.begin(), madeUpDraw(i, random));
    }
    plans::PlanManager manager;
    const plans::PlanViewSettings settings;
    plans::PlanView view(manager, recentDraws, settings);
    view.setPlans({.planNames = {planName}});
    // The plan text is composed as the client's refresh composes it.
    struct Sink : plans::PlanTextTarget {
        void showPlanText(const std::string& text) override { bytes = text.size(); }
        size_t bytes = 0;
    } sink;
    view.setTarget(&sink, planName);
    for (auto _ : state) {
        view.regenerate(3);
        benchmark::DoNotOptimize(sink.bytes);
    }
}
BENCHMARK_CAPTURE(regenerate, 五星独胆, "五星独胆")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 前中后组三复式, "前中后组三复式")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 五星和值单双, "五星和值单双")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 五星和值大小, "五星和值大小")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 后一单双, "后一单双")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 后一大小, "后一大小")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 后一五码, "后一五码")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 后三组六复式, "后三组六复式")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 后三组三复式, "后三组三复式")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 后二单式50注, "后二单式50注")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(regenerate, 前三复式5x5x5注, "前三复式5*5*5注")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
