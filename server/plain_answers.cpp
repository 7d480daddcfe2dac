/*
 * Fills in the fixed answers that other parts share, each setting the status and the body with its
 * content type.
 */
#include "server/plain_answers.h"

namespace server {
namespace {

// A constant, so answering a failure depends on no other part that may have failed.
constexpr const char* kErrorPage = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                   "<title>500 服务器错误</title></head><body><h1>500 服务器错误</h1>"
                                   "<p>服务器暂时无法处理请求，请稍后再试。</p></body></html>";

} // namespace

void answerNotFound(HttpResponse& response) {
    response.status = 404;
    response.setContent("404 未找到", kTextType);
}

HttpHandler notFoundHandler() {
    // Captures nothing, so one handler can serve several listeners and outlive its maker.
    return [](const HttpRequest&, HttpResponse& response) { answerNotFound(response); };
}

void answerErrorPage(HttpResponse& response) {
    response.status = 500;
    response.setContent(kErrorPage, kHtmlType);
}

// The caller picks the status; it is not derived from the code.
void answerJsonError(HttpResponse& response, int status, ErrorCode code) {
    response.status = status;
    response.setContent(errorAnswer(code), kJsonType);
}

} // namespace server
