/*
 * Decides from the status and the range's first byte whether an answer's body can be appended,
 * replaces the file or must not be written.
 */
#include "updater/download_answer.h"

#include <charconv>

namespace updater {
namespace {

constexpr long kStatusOk = 200;
constexpr long kStatusPartialContent = 206;

// The first byte position of "bytes 100-199/200"; -1 when the header has another form.
int64_t contentRangeStart(std::string_view value) {
    constexpr std::string_view unit = "bytes ";
    const size_t at = value.find(unit);
    if (at == std::string_view::npos) {
        return -1;
    }
    value.remove_prefix(at + unit.size());
    int64_t first = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), first);
    return error == std::errc() && end != value.data() + value.size() && *end == '-' ? first : -1;
}

} // namespace

AnswerUse classifyAnswer(long status, std::string_view contentRange, int64_t offsetBytes) {
    if (status == kStatusOk) {
        return AnswerUse::WholeFile;
    }
    if (status == kStatusPartialContent) {
        return contentRangeStart(contentRange) == offsetBytes ? AnswerUse::Continue : AnswerUse::StartOver;
    }
    return AnswerUse::ErrorPage;
}

} // namespace updater
