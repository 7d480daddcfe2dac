/*
 * Sends one blocking HEAD request through libcurl and takes the file's length from the answer.
 * While the request runs, libcurl passes header lines to onHeaderLine, which stores the length in
 * a local variable of queryRemoteLength; the final status then decides whether that value is
 * returned.
 */
#include "updater/remote_length.h"

#include "net/curl_easy.h"
#include "text/split.h"

#include <charconv>
#include <string_view>

namespace updater {
namespace {

constexpr std::string_view kContentLength = "content-length:";

// Leading decimal digits after blanks; 0 when there are none.
int64_t leadingWholeNumber(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // Parsing stops at the first non-digit, so the line's trailing CR LF does no harm. A number
    // too large for int64_t sets an error and gives 0, as does a negative one.
    return error == std::errc() && number >= 0 ? number : 0;
}

// Header lines of every response arrive here (a redirect has its own); the last response's header wins.
size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* contentLength = static_cast<int64_t*>(user);
    const std::string_view line(data, size * count);
    // A status line opens a new response, so the length of a redirect's own body cannot survive
    // into a final answer that names none.
    if (line.starts_with("HTTP/")) {
        *contentLength = 0;
    } else if (text::startsWithIgnoringAsciiCase(line, kContentLength)) {
        *contentLength = leadingWholeNumber(line.substr(kContentLength.size()));
    }
    // Any other count would make libcurl abort the request.
    return size * count;
}

} // namespace

int64_t queryRemoteLength(const std::string& url) {
    net::CurlEasy request;
    if (request.handle == nullptr) {
        return kLengthQueryUnavailable;
    }
    int64_t contentLength = 0;
    CURL* easy = request.handle;
    net::restrictToWeb(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    request.addHeader("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)");
    request.addHeader("Accept-Language: zh-cn");
    request.addHeader("Connection: Keep-Alive");
    // libcurl keeps this pointer without copying the list, so request must outlive the perform
    // call.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &contentLength);

    if (curl_easy_perform(easy) != CURLE_OK) {
        return kLengthQueryFailed;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status == 200 ? contentLength : kLengthQueryFailed;
}

} // namespace updater
