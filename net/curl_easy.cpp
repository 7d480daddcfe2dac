/*
 * Sets up libcurl transfers and turns a failed one into a cause and a message. A caller configures
 * a CurlEasy's handle with restrictToWeb and collectBodyInto, runs the transfer itself and gives a
 * failing code to describeFailure. The BodySink joins these steps: collectBody marks it when the
 * limit is passed, and describeFailure reads the mark. The handle holds only the sink's address,
 * so the sink must outlive the transfer.
 */
#include "net/curl_easy.h"

#include <cerrno>
#include <mutex>

namespace net {
namespace {

size_t collectBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<BodySink*>(context);
    const size_t total = size * count;
    // A chunk that would pass the limit is dropped whole: with 8 bytes held and a limit of 10, 3
    // more leave the 8.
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
    // A failed append returns null and leaves the old list as it was, so the result is checked
    // before it replaces headers.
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
    // A length may not be announced, so collectBody also counts what arrives. libcurl takes 0 as
    // no limit, but collectBody then refuses the first byte.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limitBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
}

TransferFailure describeFailure(CURL* handle, CURLcode code, const BodySink& sink) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {TransferCause::NameNotFound, "找不到主机"};
    case CURLE_OPERATION_TIMEDOUT:
        return {TransferCause::TimedOut, "连接超时"};
    case CURLE_FILESIZE_EXCEEDED:
        return {TransferCause::TooLarge, "回答过长"};
    case CURLE_WRITE_ERROR:
        // A short count from collectBody ends as a write error too; the mark tells the two apart.
        if (sink.overLimit) {
            return {TransferCause::TooLarge, "回答过长"};
        }
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return {TransferCause::NotWeb, "不是网址（只访问 http 和 https）"};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        return {TransferCause::Secure, "安全连接失败（证书或加密握手）"};
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return {TransferCause::Other, "连接被对方中断"};
    case CURLE_COULDNT_CONNECT: {
        long systemError = 0;
        curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &systemError);
        if (systemError == ECONNREFUSED) {
            return {TransferCause::Refused, "连接被拒绝"};
        }
        if (systemError == ENETUNREACH || systemError == EHOSTUNREACH) {
            return {TransferCause::Refused, "网络不可达"};
        }
        return {TransferCause::Refused, "无法连接"};
    }
    default:
        break;
    }
    return {TransferCause::Other, std::string("传输失败：") + curl_easy_strerror(code)};
}

} // namespace net
