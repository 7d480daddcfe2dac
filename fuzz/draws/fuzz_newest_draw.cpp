// The newest-draw text into a pair, and its next draw time read as the watcher reads it.
#include "draws/draw_record.h"
#include "draws/lottery_time.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    draws::DrawPair pair;
    const draws::DrawPair before = pair;
    if (draws::fillPairFromNewestText(text, pair)) {
        (void)draws::lotteryTimeToUnix(pair.next.time, 480);
        (void)draws::newestDrawText(pair);
    } else if (!(pair == before)) {
        __builtin_trap();
    }
    (void)draws::lotteryTimeToUnix(text, -840);
    return 0;
}
