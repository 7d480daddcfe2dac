// The client's own cost of one server call, apart from the network: building and enciphering the
// envelope, and reading and deciphering the answer.
#include "draws/draw_record.h"
#include "draws/server_api.h"
#include "net/cipher.h"
#include "net/rpc_client.h"

#include <benchmark/benchmark.h>

namespace {

// Used on both sides of the cipher: newestDrawAnswer derives the answer key from it, and
// takeAnswerData is given it again to read that answer. The two must agree, or the data would not
// decipher.
constexpr int kRand = 4711;
const std::string kRequestKey = "k3yOfOneCall42x";

net::DeploySettings benchDeploy() {
    net::DeploySettings deploy;
    deploy.fixedKey = "12ab345cd6ef7gh";
    deploy.answerFactor = 7919;
    deploy.accessToken = "token-0123456789";
    return deploy;
}

std::string keyAnswer() {
    return R"({"errcode":0,"msg":"","data":")" +
           net::bytesToHex(net::rc4(kRequestKey, benchDeploy().fixedKey)) + "\"}";
}

// A "newestdraw" answer as the server enciphers it.
std::string newestDrawAnswer(const net::RpcClient& client) {
    // Eight fields parted by "| |": five of the drawn issue 053, then the date, sequence and time
    // of issue 054.
    const std::string inner =
        R"({"data":"20170204| |053| |2017-02-04 12:50:00| |06738| |1234567| |20170204| |054| |2017-02-04 13:00:00"})";
    // Two layers, the inner one first: RC4 under the key made from kRand, written as hex, then RC4
    // of that hex text under fixedKey, written as hex again. Each hex step doubles the length, so
    // the data is four times as long as the fields.
    const std::string data = net::bytesToHex(
        net::rc4(net::bytesToHex(net::rc4(inner, client.answerKeyText(kRand))), benchDeploy().fixedKey));
    return R"({"errcode":0,"msg":"","data":")" + data + "\"}";
}

// A "select_draw" answer of 50 draws, plain.
std::string recentDrawsAnswer() {
    std::string table;
    for (int i = 0; i < 50; ++i) {
        // The sequence stays three digits wide, from 050 for i = 0 to 099 for i = 49. The row
        // break passes through two JSON decodings: the text holds \\r\\n, the outer decoding
        // leaves \r\n, and the inner one turns that into the real line end.
        table += (i ? "\\\\r\\\\n" : "") + std::string("20170204|+|0") + std::to_string(50 + i) +
                 "|+|2017-02-04 12:50:00|+|06738|+|" + std::to_string(1000000 + i);
    }
    // The outer data member is itself a JSON object written as a string, hence the escaped quotes.
    return R"({"errcode":0,"msg":"","data":"{\"data\":\")" + table + R"(\"}"})";
}

void sendSide(const net::RpcClient& client, benchmark::State& state) {
    const std::vector<std::string> params{benchDeploy().accessToken};
    for (auto _ : state) {
        std::string body =
            "DATA=" + client.encodeRequest(net::urlEscape(client.envelopeText(kRand, "newestdraw", params)),
                                           kRequestKey);
        benchmark::DoNotOptimize(body);
    }
}

void BM_EnvelopeOut(benchmark::State& state) {
    sendSide(net::RpcClient(benchDeploy()), state);
}

void BM_KeyAnswerIn(benchmark::State& state) {
    const net::RpcClient client(benchDeploy());
    const std::string bytes = keyAnswer();
    net::ServerAnswer answer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(client.readKeyAnswer(bytes, answer));
    }
}

void BM_NewestDrawAnswerIn(benchmark::State& state) {
    const net::RpcClient client(benchDeploy());
    const std::string bytes = newestDrawAnswer(client);
    net::ServerAnswer answer;
    for (auto _ : state) {
        // Deciphering is tried only when the reading succeeded. Both steps repeat in each pass,
        // since takeAnswerData leaves the deciphered text in answer.
        const bool ok = client.readCallAnswer(bytes, answer) && client.takeAnswerData(answer, kRand, false);
        benchmark::DoNotOptimize(ok);
    }
}

// Everything the client computes for one "newestdraw" call: key answer, envelope, answer and its data,
// and the eight fields into a draw pair.
void BM_WholeCallWithoutNetwork(benchmark::State& state) {
    const net::RpcClient client(benchDeploy());
    const std::vector<std::string> params{benchDeploy().accessToken};
    const std::string keyBytes = keyAnswer();
    const std::string answerBytes = newestDrawAnswer(client);
    net::ServerAnswer answer;
    for (auto _ : state) {
        // The key is a string of its own, so it stays valid when the same answer object takes in
        // the call's reply below.
        const std::string key = client.readKeyAnswer(keyBytes, answer);
        std::string body =
            "DATA=" +
            client.encodeRequest(net::urlEscape(client.envelopeText(kRand, "newestdraw", params)), key);
        benchmark::DoNotOptimize(body);
        client.readCallAnswer(answerBytes, answer);
        client.takeAnswerData(answer, kRand, false);
        draws::DrawPair pair;
        benchmark::DoNotOptimize(draws::fillPairFromNewestText(answer.get("data"), pair));
    }
}

void BM_RecentDrawsAnswerIn(benchmark::State& state) {
    const net::RpcClient client(benchDeploy());
    const std::string bytes = recentDrawsAnswer();
    net::ServerAnswer answer;
    for (auto _ : state) {
        client.readCallAnswer(bytes, answer);
        draws::DrawTable table;
        // The raw bytes go in here, not the answer just read, so the figure covers two readings of
        // the same text.
        benchmark::DoNotOptimize(draws::parseDrawTable(draws::ServerApi::extractInnerData(bytes), table));
    }
}

BENCHMARK(BM_EnvelopeOut);
BENCHMARK(BM_KeyAnswerIn);
BENCHMARK(BM_NewestDrawAnswerIn);
BENCHMARK(BM_WholeCallWithoutNetwork);
BENCHMARK(BM_RecentDrawsAnswerIn);

} // namespace

BENCHMARK_MAIN();
