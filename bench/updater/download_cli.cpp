// Drives the updater's downloader from the command line for the benchmark script.
//   ssc-download URL DEST                       fetch the whole file, print bytes, seconds and MB/s
//   ssc-download URL DEST --limit-units N --seconds S
//                                               hold a limit of N × 1024 bytes a second and print the
//                                               rate measured over S seconds from the first byte

#include "updater/downloader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the steady clock, so setting the system time during a run cannot bend a measurement.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int fetchWhole(updater::Downloader& downloader, const updater::DownloadParams& params) {
    const auto start = Clock::now();
    if (!downloader.start(params)) {
        std::fprintf(stderr, "cannot start: %s\n", downloader.failureText().c_str());
        return 1;
    }
    // The end is noticed by polling, so the time measured can run over by about one sleep; this
    // shows only on very short transfers.
    while (!downloader.isOver()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = secondsSince(start);
    if (downloader.state() != updater::DownloadState::Failed) {
        const auto bytes = static_cast<double>(downloader.pause().writtenBytes);
        // Megabytes are decimal here: 50000000 bytes in 2 s print as MBps=25.0.
        std::printf("bytes=%.0f seconds=%.3f MBps=%.1f\n", bytes, seconds, bytes / seconds / 1e6);
        return 0;
    }
    std::fprintf(stderr, "failed: %s\n", downloader.failureText().c_str());
    return 1;
}

int holdLimit(updater::Downloader& downloader, const updater::DownloadParams& params, long units,
              double window) {
    const double limit = static_cast<double>(units) * 1024;
    // Set before start(), so the limit already holds for the first bytes. N = 512 gives 524288
    // bytes a second.
    downloader.setSpeedLimit(static_cast<int64_t>(limit));
    if (!downloader.start(params)) {
        return 1;
    }
    // Waits out the time before the first byte, which would otherwise lower the rate. The isOver()
    // test ends the wait when a transfer finishes without one.
    while (downloader.receivedBytes() == 0 && !downloader.isOver()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto start = Clock::now();
    // What came before the window opened is subtracted below, so the rate covers the window alone.
    const int64_t first = downloader.receivedBytes();
    std::this_thread::sleep_for(std::chrono::duration<double>(window));
    const int64_t last = downloader.receivedBytes();
    // The sleep may overrun, so the rate is divided by the time that really passed, not by the
    // window asked for.
    const double seconds = secondsSince(start);
    downloader.release();
    if (last == 0) {
        std::fprintf(stderr, "the transfer ended before the measurement did (file too small?)\n");
        return 1;
    }
    const double rate = static_cast<double>(last - first) / seconds;
    // The error is signed: a limit of 524288 with 519045 measured prints error_pct=-1.00.
    std::printf("limit_units=%ld limit_Bps=%.0f measured_Bps=%.0f seconds=%.2f error_pct=%+.2f\n", units,
                limit, rate, seconds, (rate - limit) / limit * 100);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Three arguments are the program, URL and DEST; seven add two option pairs, whose values are
    // read by position.
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: %s URL DEST [--limit-units N --seconds S]\n", argv[0]);
        return 2;
    }
    updater::DownloadParams params;
    params.url = argv[1];
    params.destinationPath = argv[2];
    updater::Downloader downloader;
    if (argc == 3) {
        return fetchWhole(downloader, params);
    }
    return holdLimit(downloader, params, std::strtol(argv[4], nullptr, 10), std::strtod(argv[6], nullptr));
}
