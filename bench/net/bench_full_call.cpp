// One full server call as the client makes it (key request, then the enciphered "newestdraw" POST),
// for comparing with a bare curl POST in full_call_vs_curl.sh.
//   bench_full_call --deploy FILE --url URL [--calls N] [--print-body]
// --calls N makes N calls in this process and prints the mean time of one; --print-body prints the
// body of one call (with a fresh request key) instead of sending it.
#include "net/cipher.h"
#include "net/deploy.h"
#include "net/http_transport.h"
#include "net/rpc_client.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string deployFile;
    std::string url;
    int calls = 1;
    bool printBody = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--deploy" && i + 1 < argc) {
            deployFile = argv[++i];
        } else if (arg == "--url" && i + 1 < argc) {
            url = argv[++i];
        } else if (arg == "--calls" && i + 1 < argc) {
            calls = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--print-body") {
            printBody = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_full_call --deploy FILE --url URL [--calls N] [--print-body]\n");
            return 2;
        }
    }
    const net::DeployLoad deploy = net::loadDeploySettings(deployFile);
    if (!deploy.ok || url.empty()) {
        std::fprintf(stderr, "%s\n", deploy.ok ? "--url is missing" : deploy.error.c_str());
        return 2;
    }
    net::RpcClient client(deploy.settings);
    client.setup(url, 1011);
    net::ServerAnswer answer;

    if (printBody) {
        const std::string key = client.fetchRequestKey(answer);
        const std::string envelope =
            client.envelopeText(client.newRand(), "newestdraw", {deploy.settings.accessToken});
        std::printf("DATA=%s", client.encodeRequest(net::urlEscape(envelope), key).c_str());
        return key.empty() ? 1 : 0;
    }

    const auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (int i = 0; i < calls; ++i) {
        failures += client.call(answer, "newestdraw", {deploy.settings.accessToken}) ? 0 : 1;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (calls > 1) {
        const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / calls;
        std::printf("%d full calls in one process: %.1f us per call, %d failed\n", calls, micros, failures);
    }
    return failures == 0 ? 0 : 1;
}
