#pragma once
// The server's plain answers, made in one place: the content types it answers with, the 404 of an
// address it does not serve, the HTML page of a page that failed, and a JSON refusal with its status.

#include "server/http/http_exchange.h"
#include "server/protocol/answer.h"

namespace server {

inline constexpr const char* kJsonType = "application/json; charset=utf-8";
inline constexpr const char* kTextType = "text/plain; charset=utf-8";
inline constexpr const char* kHtmlType = "text/html; charset=utf-8";
inline constexpr const char* kBinaryType = "application/octet-stream";

// 404 with a line of text.
void answerNotFound(HttpResponse& response);
// The handler of every address no route takes.
HttpHandler notFoundHandler();
// 500 with an HTML page that asks to try again later, for a page or a protocol call.
void answerErrorPage(HttpResponse& response);
// The status with the protocol's JSON answer of the code (answer.h).
void answerJsonError(HttpResponse& response, int status, ErrorCode code);

} // namespace server
