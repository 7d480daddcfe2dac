/*
 * Pins how the HTTP status, the Content-Range text and the number of bytes already held decide
 * what becomes of an answer's body, in one table run through classifyAnswer.
 */
#include "updater/download_answer.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

struct AnswerCase {
    long status;
    const char* contentRange; // as the header line left it
    int64_t offsetBytes;
    AnswerUse use;
};

TEST(DownloadAnswer, OnlyTheRangeThatStartsWhereTheFileEndsIsAppended) {
    // With 500 bytes held, appending a range from 501 would leave a gap and one from 0 would
    // repeat bytes, so both start over. So does a 206 whose range is missing, incomplete or in
    // another unit, as "bytes 500" shows although its number fits. A 200 carries the whole file
    // whatever its header says.
    const AnswerCase cases[] = {
        {200, "", 0, AnswerUse::WholeFile},
        {200, " bytes 500-999/1000\r\n", 500, AnswerUse::WholeFile}, // a server that ignores ranges
        {206, " bytes 500-999/1000\r\n", 500, AnswerUse::Continue},
        {206, "bytes 0-99/100", 0, AnswerUse::Continue},
        {206, " bytes 0-999/1000\r\n", 500, AnswerUse::StartOver},
        {206, " bytes 501-999/1000\r\n", 500, AnswerUse::StartOver},
        {206, "", 500, AnswerUse::StartOver},
        {206, " bytes */1000\r\n", 500, AnswerUse::StartOver},
        {206, " bytes 500\r\n", 500, AnswerUse::StartOver},
        {206, " items 500-999/1000\r\n", 500, AnswerUse::StartOver},
        {206, " bytes -500-999/1000\r\n", 500, AnswerUse::StartOver},
        {404, "", 0, AnswerUse::ErrorPage},
        {416, " bytes */1000\r\n", 1000, AnswerUse::ErrorPage},
        {503, "", 500, AnswerUse::ErrorPage},
    };
    for (const AnswerCase& c : cases) {
        EXPECT_EQ(classifyAnswer(c.status, c.contentRange, c.offsetBytes), c.use)
            << c.status << " \"" << c.contentRange << "\" at " << c.offsetBytes;
    }
}

} // namespace
} // namespace updater
