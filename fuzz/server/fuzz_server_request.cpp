// The server's reading of request bodies: the raw POST body, and (to get past the ciphers) the text
// inside them, enciphered here the way the client does, through to the function that answers it.
// The first byte chooses: even the body as sent, odd the escaped envelope text inside a call. Plan
// names in "getforecast" go on into the plans library.

#include "clock/clock.h"
#include "net/cipher.h"
#include "net/deploy.h"
#include "server/lottery/lottery.h"
#include "server/protocol/forecast_maker.h"
#include "server/protocol/protocol_service.h"
#include "server/protocol/request_decoder.h"
#include "server/protocol/request_keys.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kFixedKey = "0abc1de2fg3hi45";
constexpr const char* kPeer = "127.0.0.1";
constexpr int64_t kNow = 1'773'108'180;

struct Server {
    Server() {
        deploy.fixedKey = kFixedKey;
        deploy.answerFactor = 7919;
        deploy.accessToken = "token";
        // A store on disk: the lottery reads it through a connection of its own, which an in-memory
        // database would not share.
        auto opened = server::Lottery::open(folder.path + "/lottery.db", {}, clock);
        if (!opened) {
            std::fprintf(stderr, "the lottery did not open: %s\n", opened.error().c_str());
            std::abort();
        }
        lottery = std::move(*opened);
        protocol = std::make_unique<server::ProtocolService>(deploy, *lottery, keys, nullptr);
        forecasts = std::make_unique<server::ForecastMaker>(*lottery);
        protocol->setForecastSource([this](const std::string& name) { return forecasts->forecastFor(name); });
    }
    // A folder of its own for the store, removed when the fuzzer ends.
    struct Folder {
        Folder() {
            char name[] = "/tmp/fuzz-server-request-XXXXXX";
            path = ::mkdtemp(name) != nullptr ? name : "/tmp";
        }
        ~Folder() { std::filesystem::remove_all(path + "/lottery.db"), ::rmdir(path.c_str()); }
        std::string path;
    } folder;
    const clocks::ManualClock clock{kNow};
    net::DeploySettings deploy;
    // The clock stands still, so the rate of key requests is not limited here: every input gets a key.
    server::RequestKeys keys{server::KeyLimits{.burstRequests = std::numeric_limits<int64_t>::max()}};
    std::unique_ptr<server::Lottery> lottery;
    std::unique_ptr<server::ProtocolService> protocol;
    std::unique_ptr<server::ForecastMaker> forecasts;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server server;
    if (size == 0) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        server::classifyBody(input);
        server::decodeCall(input, {"key-one", "key-two"}, kFixedKey);
        server.protocol->answer(input, kPeer, "http://127.0.0.1:19200");
        return 0;
    }
    const auto key = server.keys.issue(kPeer, kNow);
    if (!key) {
        return 0;
    }
    const std::string body =
        "DATA=" + net::bytesToHex(net::rc4(net::bytesToHex(net::rc4(input, kFixedKey)), *key));
    server.protocol->answer(body, kPeer, "http://127.0.0.1:19200");
    return 0;
}
