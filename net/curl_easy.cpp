/*
 * Sets up libcurl transfers and gathers their bodies under a byte limit. CurlEasy owns the handle
 * on which restrictToWeb and collectBodyInto set options before the transfer; while it runs,
 * libcurl hands each piece of the body to collectBody.
 */
#include "net/curl_easy.h"

#include <mutex>

namespace net {
namespace {

size_t collectBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<BodySink*>(context);
    const size_t total = size * count;
    // Tested before appending, so the sink never exceeds its limit: with 90 of 100 bytes held, a
    // piece of 16 is dropped whole.
    if (sink->bytes.size() + total > sink->limitBytes) {
        sink->overLimit = true;
        return 0; // ends the transfer
    }
    sink->bytes.append(data, total);
    return total;
}

} // namespace

void ensureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasy::CurlEasy() {
    ensureCurlReady();
    handle = curl_easy_init();
}

CurlEasy::~CurlEasy() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}

bool CurlEasy::addHeader(const char* line) {
    // A failed append returns null and leaves the old list alone; assigning it straight to
    // `headers` would lose that list.
    curl_slist* extended = curl_slist_append(headers, line);
    if (extended == nullptr) {
        return false;
    }
    headers = extended;
    return true;
}

void restrictToWeb(CURL* handle, long maxRedirects) {
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
}

void collectBodyInto(CURL* handle, BodySink& sink) {
    // This stops only a length known beforehand; collectBody stops the rest. libcurl keeps the
    // sink's address, so the sink must stay in place until the transfer ends.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limitBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
}

} // namespace net
