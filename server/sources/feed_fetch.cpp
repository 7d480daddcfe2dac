/*
 * Runs its requests on one curl multi handle kept for the fetcher's lifetime, so that another
 * thread can wake the wait. fetch() drives the hops: fetchOnce() makes a single request,
 * setOptions() prepares it, resultOf() sorts its end into a kind, and a redirect goes round again
 * only once its origin has been compared with that of the first address. Besides the multi handle,
 * interrupted_ is the only state carried from one fetch to the next, and it is never cleared.
 */
#include "server/sources/feed_fetch.h"

#include "net/curl_easy.h"

#include <cctype>
#include <curl/curl.h>

namespace server {
namespace {

constexpr long kMostRedirects = 3;
constexpr int kPollMs = 1000; // a wait in curl_multi_poll; curl_multi_wakeup ends it early
constexpr const char* kUserAgent = "lottery-server relay";

void setOptions(CURL* h, const std::string& url, const FetchLimits& limits, net::BodySink& sink) {
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    net::restrictToWeb(h, 0);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L); // followed here, to the same origin only
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""); // any the library reads; the limit counts decoded bytes
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeoutMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.timeoutMs));
    net::collectBodyInto(h, sink);
}

// The status is read before the code is looked at, so a transfer that broke after its headers
// still reports the status it had. The body is moved out of the sink only for a 2xx answer.
FetchResult resultOf(CURLcode code, CURL* h, net::BodySink& sink) {
    FetchResult result;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    if (code != CURLE_OK) {
        const net::TransferFailure failure = net::describeFailure(h, code, sink);
        result.kind = failure.cause == net::TransferCause::TooLarge   ? FetchResult::Kind::TooLarge
                      : failure.cause == net::TransferCause::TimedOut ? FetchResult::Kind::TimedOut
                                                                      : FetchResult::Kind::NoAnswer;
        result.detail = failure.text;
    } else if (result.status < 200 || result.status > 299) {
        result.kind = FetchResult::Kind::BadStatus;
    } else {
        result.kind = FetchResult::Kind::Body;
        result.body = std::move(sink.bytes);
    }
    curl_header* date = nullptr;
    // Request -1 stands for the last one of the transfer. A Date that cannot be read leaves
    // dateUnix empty, as curl_getdate gives -1 for it.
    if (curl_easy_header(h, "Date", 0, CURLH_HEADER, -1, &date) == CURLHE_OK && date != nullptr) {
        if (const time_t seconds = curl_getdate(date->value, nullptr); seconds != -1) {
            result.dateUnix = static_cast<int64_t>(seconds);
        }
    }
    return result;
}

// Scheme, host and port of an address (the scheme's port when none is given); empty when it is no URL.
std::string originOf(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string origin;
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        // CURLU_DEFAULT_PORT fills in the scheme's own port, so an http address without a port and
        // the same one with :80 have one origin.
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            std::string lowerHost = host;
            for (char& c : lowerHost) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            origin = std::string(scheme) + "://" + lowerHost + ":" + port;
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

} // namespace

FeedFetcher::FeedFetcher() {
    net::ensureCurlReady();
    multi_ = curl_multi_init();
}

FeedFetcher::~FeedFetcher() {
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// The flag is set before the wake-up: the other way round, the fetching thread could wake, find it
// unset and wait again. A wake-up sent while no poll is running makes the next poll return at
// once, so one that falls between the loop's check and its poll is not lost.
void FeedFetcher::interrupt() {
    interrupted_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

FetchResult FeedFetcher::fetch(const std::string& url, const FetchLimits& limits) {
    const std::string origin = originOf(url);
    std::string current = url;
    // Redirects met at hops 0 to 2 may be followed; one met at hop 3, the fourth request, is one
    // too many.
    for (long hop = 0;; ++hop) {
        FetchResult result = fetchOnce(current, limits);
        // A redirect whose own transfer failed, say by its size, keeps that failure as its kind
        // and is not followed.
        if (result.location.empty() || result.kind != FetchResult::Kind::BadStatus) {
            return result;
        }
        if (hop == kMostRedirects || origin.empty() || originOf(result.location) != origin) {
            result.kind = FetchResult::Kind::Redirected;
            result.detail =
                hop == kMostRedirects ? "超过 " + std::to_string(kMostRedirects) + " 次" : result.location;
            return result;
        }
        current = std::move(result.location);
    }
}

FetchResult FeedFetcher::fetchOnce(const std::string& url, const FetchLimits& limits) {
    auto* multi = static_cast<CURLM*>(multi_);
    net::CurlEasy request;
    CURL* easy = request.handle;
    if (multi == nullptr || easy == nullptr) {
        return FetchResult{.detail = "libcurl 无法初始化"};
    }
    net::BodySink sink{.limitBytes = limits.mostBodyBytes};
    setOptions(easy, url, limits, sink);
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running > 0 && !interrupted_) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            break;
        }
        if (running > 0) {
            curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        }
    }
    // Stays a failure when curl_multi_perform broke off and left no message, so that such a
    // transfer is not taken for a complete one.
    CURLcode code = CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            code = message->data.result;
        }
    }
    // Removal invalidates the message, so the code has been copied out by now. The handle must
    // leave the multi before the request and its sink go out of scope.
    curl_multi_remove_handle(multi, easy);
    if (interrupted_) {
        return FetchResult{.kind = FetchResult::Kind::Stopped};
    }
    FetchResult result = resultOf(code, easy, sink);
    char* location = nullptr;
    // Curl gives this address in absolute form, which originOf() needs. The string belongs to the
    // easy handle and is copied while that lives.
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
        result.location = location;
    }
    return result;
}

} // namespace server
