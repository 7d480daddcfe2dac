// The reader of draws from outside (draws/draw_file.h) over 100,000 draws of each form, as an import
// of a public results file or a long relay backlog would give it: draws a second, read and checked.
// Half the draws carry no seedBase, so the derived one (a SHA-256 each) is part of the figure.
#include "draws/draw_file.h"
#include "draws/timetable.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kDraws = 100'000;
constexpr int kIssuesPerDay = 59;

const draws::LotteryCalendar& calendar() {
    static const draws::LotteryCalendar fiftyNine(
        *draws::parseTimetable("00:30-03:10/20,07:30-23:50/20").timetable, 480);
    return fiftyNine;
}

struct MadeUpDraw {
    std::string date;     // 20190709
    std::string sequence; // 028
    std::string time;     // 2019-07-09 13:30:40
    std::string result;   // 53665
    int seedBase = 0;     // 0: none given
};

// Draw `index` of a made-up history from 2019-01-01 on, 59 a day.
MadeUpDraw madeUpDraw(int index, std::mt19937& random) {
    const auto day =
        std::chrono::sys_days{std::chrono::year{2019} / 1 / 1} + std::chrono::days{index / kIssuesPerDay};
    const int sequence = index % kIssuesPerDay + 1;
    const draws::Issue issue{day, sequence};
    char buffer[32];
    MadeUpDraw draw{issue.dateText(), issue.sequenceText(),
                    draws::localTimeText(calendar().dueUnix(issue) + 40, 480)};
    std::snprintf(buffer, sizeof buffer, "%05u", static_cast<unsigned>(random() % 100000));
    draw.result = buffer;
    draw.seedBase = index % 2 == 0 ? static_cast<int>(1 + random() % 0x7FFFFFFE) : 0;
    return draw;
}

std::string drawTable(std::mt19937& random) {
    std::string text;
    for (int i = 0; i < kDraws; ++i) {
        const MadeUpDraw d = madeUpDraw(i, random);
        // The table always carries a seedBase: the derived one where the draw has none.
        const int seedBase = d.seedBase != 0 ? d.seedBase : draws::derivedSeedBase(d.date + d.sequence);
        text +=
            draws::drawTableLine(draws::DrawRecord{d.date, d.sequence, d.time, d.result, seedBase}) + "\r\n";
    }
    return text;
}

std::string csv(std::mt19937& random) {
    std::string text = "issue,time,result,seedBase\r\n";
    for (int i = 0; i < kDraws; ++i) {
        const MadeUpDraw d = madeUpDraw(i, random);
        text += d.date + d.sequence + "," + d.time + "," + d.result + "," +
                (d.seedBase != 0 ? std::to_string(d.seedBase) : "") + "\r\n";
    }
    return text;
}

std::string feedJson(std::mt19937& random) {
    std::string text = "{\"rows\":100000,\"code\":\"cqssc\",\"data\":[";
    for (int i = 0; i < kDraws; ++i) {
        const MadeUpDraw d = madeUpDraw(i, random);
        std::string opencode;
        for (const char digit : d.result) {
            opencode += opencode.empty() ? std::string(1, digit) : std::string(",") + digit;
        }
        text += std::string(i == 0 ? "" : ",") + "{\"expect\":\"" + d.date + d.sequence +
                "\",\"opencode\":\"" + opencode + "\",\"opentime\":\"" + d.time + "\"" +
                (d.seedBase != 0 ? ",\"seedbase\":" + std::to_string(d.seedBase) : "") + "}";
    }
    return text + "]}";
}

void readForm(benchmark::State& state, std::string (*make)(std::mt19937&)) {
    std::mt19937 random(20190709);
    const std::string text = make(random);
    for (auto _ : state) {
        const draws::DrawFileRead read = draws::readDrawFile(text, calendar());
        if (!read.ok || read.draws.size() != kDraws) {
            state.SkipWithError(read.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(read.draws.data());
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    state.counters["textBytes"] = static_cast<double>(text.size());
}
BENCHMARK_CAPTURE(readForm, drawTable, drawTable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readForm, csv, csv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readForm, feedJson, feedJson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
