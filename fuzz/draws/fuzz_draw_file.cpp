// Draws from outside in any form, a relay's reading row by row, and a timetable setting: whatever the
// bytes, a read either gives only well-formed draws or nothing with a short error, a row by row read
// gives each row a draw of the issue's form or a short problem, and a timetable read holds 1 to 999
// issues.
#include "draws/draw_file.h"
#include "draws/timetable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr size_t kMostErrorBytes = 512;

const draws::LotteryCalendar& calendar() {
    static const draws::LotteryCalendar fiftyNine(
        *draws::parseTimetable("00:30-03:10/20,07:30-23:50/20").timetable, 480);
    return fiftyNine;
}

bool wellFormed(const draws::DrawRecord& draw) {
    return draw.date.size() == 8 && draw.sequence.size() == 3 && draw.sequence >= "001" &&
           draw.sequence <= "059" && draw.result.size() == 5 && draw.time.size() == 19 && draw.seedBase >= 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const draws::DrawFileRead read = draws::readDrawFile(text, calendar());
    if (read.ok) {
        for (const draws::DrawRecord& draw : read.draws) {
            if (!wellFormed(draw)) {
                __builtin_trap();
            }
        }
    } else if (!read.draws.empty() || read.error.empty() || read.error.size() > kMostErrorBytes) {
        __builtin_trap();
    }
    const draws::FeedRows rows = draws::readFeedRows(text, calendar());
    if (!rows.ok && (!rows.rows.empty() || rows.error.empty() || rows.error.size() > kMostErrorBytes)) {
        __builtin_trap();
    }
    for (const draws::FeedRow& row : rows.rows) {
        const bool drawOfTheForm = row.draw && row.draw->date.size() == 8 && row.draw->sequence.size() == 3 &&
                                   row.draw->result.size() == 5 && row.draw->seedBase >= 1;
        if (row.draw ? !drawOfTheForm || !row.problem.empty()
                     : row.problem.empty() || row.problem.size() > kMostErrorBytes) {
            __builtin_trap();
        }
    }
    const auto timetable = draws::parseTimetable(text);
    if (timetable.timetable && (timetable.timetable->issuesPerDay() < 1 ||
                                timetable.timetable->issuesPerDay() > draws::kMostIssuesPerDay)) {
        __builtin_trap();
    }
    return 0;
}
