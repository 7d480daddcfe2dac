#pragma once
// What every libcurl transfer of the updater shares.

#include <curl/curl.h>

namespace updater {

// Initialises libcurl once per process; safe to call from any thread, any number of times.
void ensureCurlReady();

// Only http and https, also after a redirect (at most a few), so that a download address can never read
// a local file or speak another protocol.
void restrictToHttp(CURL* easy);

// The owner of an easy handle and its header list.
struct CurlEasy {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    CurlEasy() = default;
    ~CurlEasy() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(handle);
    }
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;
};

} // namespace updater
