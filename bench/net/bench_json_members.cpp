// Parse time of an answer object against its member count: the client's reader (net::ServerAnswer,
// linear) beside the JSON engine's own ordered parse (which looks every new key up among the members
// before it). Figures only; the engine's parse is the slow one.
#include "net/server_answer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

std::string objectOfMembers(int64_t count) {
    std::string text = "{";
    for (int64_t i = 0; i < count; ++i) {
        text += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
    }
    return text + "}";
}

// 10k to 80k members, doubling; `upTo` goes further.
void memberCounts(benchmark::internal::Benchmark* benchmark, int64_t upTo) {
    for (int64_t count = 10'000; count <= upTo; count *= 2) {
        benchmark->Arg(count);
    }
    benchmark->Unit(benchmark::kMillisecond)->Complexity();
}

void clientReader(benchmark::State& state) {
    const std::string text = objectOfMembers(state.range(0));
    for (auto _ : state) {
        net::ServerAnswer answer;
        benchmark::DoNotOptimize(answer.parse(text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(clientReader)->Apply([](auto* benchmark) { memberCounts(benchmark, 160'000); });

void engineOrderedParse(benchmark::State& state) {
    const std::string text = objectOfMembers(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(engineOrderedParse)->Iterations(1)->Apply([](auto* benchmark) { memberCounts(benchmark, 80'000); });

} // namespace

BENCHMARK_MAIN();
