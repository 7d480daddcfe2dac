// The client behind a proxy: the first byte says whether the peer is a trusted proxy, the rest are the
// request's headers. Whatever they say, the client is the peer itself or an address that is no trusted
// proxy, and a peer that is no proxy is always its own client.

#include "fuzz/server/fuzz_http_fields.h"
#include "server/http/request_reading.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto proxies = *net::AddressRanges::parse("10.0.0.0/8, 127.0.0.1, ::1, fd00::/8");
    if (size == 0) {
        return 0;
    }
    const bool trusted = data[0] % 2 == 1;
    const std::string peer = trusted ? "10.0.0.1" : "192.0.2.1";
    const auto headers =
        fuzzhttp::headerFields(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string client = server::clientAddress(peer, trusted, headers, proxies);
    if (!trusted && client != peer) {
        std::abort();
    }
    if (client != peer && proxies.contains(client)) {
        std::abort();
    }
    if (client != peer && !net::AddressRanges::parse(client)) {
        std::abort();
    }
    return 0;
}
