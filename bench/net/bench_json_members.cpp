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

void clientReader(benchmark::State& state) {
    const std::string text = objectOfMembers(state.range(0));
    for (auto _ : state) {
        net::ServerAnswer answer;
        benchmark::DoNotOptimize(answer.parse(text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(clientReader)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Arg(80'000)
    ->Arg(160'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void engineOrderedParse(benchmark::State& state) {
    const std::string text = objectOfMembers(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(engineOrderedParse)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Arg(80'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
