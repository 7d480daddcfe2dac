/*
 * Downloads one URL with libcurl, driven through a multi handle so that another thread can end the
 * wait. fetch() makes an easy handle and a Sink for the call, alternates perform and poll until
 * the transfer ends or interrupted_ is set, and hands the outcome to resultOf(), which sorts it
 * into one FetchResult kind. The multi handle is kept from one fetch to the next. None of these
 * functions clears interrupted_, so a fetch started after interrupt() ends as Stopped too.
 */
#include "server/feed_fetch.h"

#include <curl/curl.h>
#include <memory>

namespace server {
namespace {

constexpr long kMostRedirects = 3;
constexpr int kPollMs = 1000; // a wait in curl_multi_poll; curl_multi_wakeup ends it early
constexpr const char* kUserAgent = "lottery-server relay";

struct Sink {
    std::string bytes;
    size_t limitBytes = 0;
    bool overLimit = false;
};

size_t collect(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t total = size * count;
    // A piece is taken whole or not at all: with a limit of 1000 and 900 bytes held, 100 more fit
    // and 101 end the transfer.
    if (sink->bytes.size() + total > sink->limitBytes) {
        sink->overLimit = true;
        // Any count other than `total` makes libcurl fail with CURLE_WRITE_ERROR; overLimit lets
        // resultOf() tell this case from other write errors.
        return 0; // ends the transfer
    }
    sink->bytes.append(data, total);
    return total;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void setOptions(CURL* h, const std::string& url, const FetchLimits& limits, Sink& sink) {
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMostRedirects);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, ""); // any the library reads; the limit counts decoded bytes
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeoutMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.timeoutMs));
    // Refuses early when the server announces a larger length; collect() catches bodies with no
    // announced length and those that grow when decoded.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.mostBodyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    // libcurl keeps this pointer, so the sink must outlive the transfer, whereas it copies string
    // options such as the URL.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
}

FetchResult resultOf(CURLcode code, CURL* h, Sink& sink) {
    FetchResult result;
    // Read before the branches so that failures carry a status too; it is 0 when no response
    // arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && sink.overLimit)) {
        result.kind = FetchResult::Kind::TooLarge;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.kind = FetchResult::Kind::TimedOut;
    } else if (code != CURLE_OK) {
        result.kind = FetchResult::Kind::NoAnswer;
        result.detail = curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.kind = FetchResult::Kind::BadStatus;
    } else {
        result.kind = FetchResult::Kind::Body;
        result.body = std::move(sink.bytes);
    }
    return result;
}

} // namespace

FeedFetcher::FeedFetcher() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
    multi_ = curl_multi_init();
}

FeedFetcher::~FeedFetcher() {
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void FeedFetcher::interrupt() {
    // The flag must be set before the wakeup; otherwise the loop could wake, find it still false
    // and poll again.
    interrupted_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

FetchResult FeedFetcher::fetch(const std::string& url, const FetchLimits& limits) {
    auto* multi = static_cast<CURLM*>(multi_);
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (multi == nullptr || !easy) {
        return FetchResult{.detail = "libcurl 无法初始化"};
    }
    Sink sink{.limitBytes = limits.mostBodyBytes};
    setOptions(easy.get(), url, limits, sink);
    curl_multi_add_handle(multi, easy.get());
    int running = 1;
    while (running > 0 && !interrupted_) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            break;
        }
        if (running > 0) {
            curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
        }
    }
    // This value stands when no completion message is found, for instance after curl_multi_perform
    // fails, and resultOf() turns it into NoAnswer.
    CURLcode code = CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get()) {
            code = message->data.result;
        }
    }
    // The handle must leave the multi handle before EasyDeleter cleans it up. Messages do not
    // survive the removal, so the code was copied out above.
    curl_multi_remove_handle(multi, easy.get());
    if (interrupted_) {
        return FetchResult{.kind = FetchResult::Kind::Stopped};
    }
    return resultOf(code, easy.get(), sink);
}

} // namespace server
