#pragma once
// What every libcurl transfer of the programs shares (the client's protocol and its plain GET, the
// updater's length query and download, the server's relay): libcurl set up once, the owner of an easy
// handle, transfers held to web addresses, and a body collected in memory up to a limit.

#include "net/transfer_failure.h"

#include <curl/curl.h>
#include <string>

namespace net {

// Sets libcurl up once per process; safe from any thread, any number of times.
void ensureCurlReady();

// The owner of an easy handle and its header list (libcurl is set up first). `handle` is null when
// libcurl could not make one.
struct CurlEasy {
    CURL* handle = nullptr;
    curl_slist* headers = nullptr;

    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    // Adds a header line to the list the transfer sends; false when there is no memory for it.
    bool addHeader(const char* line);
};

inline constexpr long kDefaultMaxRedirects = 5;

// Only http and https, also after a redirect (at most `maxRedirects`), and no signals: an address that
// comes from a server can never read a local file or speak another protocol, and threads may transfer.
void restrictToWeb(CURL* handle, long maxRedirects = kDefaultMaxRedirects);

// A body collected in memory, at most `limitBytes`: a longer one ends the transfer with overLimit set.
struct BodySink {
    std::string bytes;
    size_t limitBytes = 0;
    bool overLimit = false;
};

// The transfer's body goes into the sink; an announced length above its limit is refused at once.
void collectBodyInto(CURL* handle, BodySink& sink);

// The failure of a transfer that ended with `code` (not CURLE_OK); the handle tells the system's own
// reason where libcurl's code covers several (a refused connection beside an unreachable network).
TransferFailure describeFailure(CURL* handle, CURLcode code, const BodySink& sink);

} // namespace net
