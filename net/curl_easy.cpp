#include "net/curl_easy.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace net {
namespace {

size_t collectBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<BodySink*>(context);
    const size_t total = size * count;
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
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limitBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
}

std::string transferFailureText(CURL* handle, CURLcode code, const BodySink& sink) {
    if (sink.overLimit) {
        return "应答超过 " + std::to_string(sink.limitBytes) + " 字节";
    }
    long systemError = 0;
    curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &systemError);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return "找不到主机名";
    case CURLE_COULDNT_CONNECT:
        if (systemError == ECONNREFUSED) {
            return "连接被拒绝";
        }
        return systemError != 0 ? std::string("无法连接：") + std::strerror(static_cast<int>(systemError))
                                : std::string("无法连接");
    case CURLE_OPERATION_TIMEDOUT:
        return "超时";
    case CURLE_GOT_NOTHING:
        return "服务器没有应答就关闭了连接";
    default:
        return std::string("传输失败：") + curl_easy_strerror(code);
    }
}

} // namespace net
