#pragma once
// What the downloader does with an answer to its request, decided at the answer's first byte: a resumed
// transfer continues only when the server sends exactly the missing bytes.

#include <cstdint>
#include <string_view>

namespace updater {

enum class AnswerUse {
    WholeFile, // 200: the whole file, which replaces whatever was written before
    Continue,  // 206 whose range starts exactly at the bytes already written: appended
    StartOver, // 206 whose range starts anywhere else (or cannot be read): the file starts over
    ErrorPage, // any other status: the body is not written; the status decides after the transfer
};

// `contentRange` is the Content-Range header's value as it arrived (" bytes 100-199/200\r\n"), empty
// when the answer had none; `offsetBytes` what the destination held when the request went out.
AnswerUse classifyAnswer(long status, std::string_view contentRange, int64_t offsetBytes);

} // namespace updater
