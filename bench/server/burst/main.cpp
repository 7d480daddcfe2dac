// burst: many clients of one timetable coming due at the same draw, each from its own loopback address,
// against one server or the front of a cluster. Prints each draw's figures; never fails on them.
//   burst --target http://127.0.0.1:19200/ --deploy deploy.ini [--clients N] [--draws D]
//         [--admitted-from URL] [--watch LABEL=PID]... [--first-source ADDRESS] [--wait-per-draw SECONDS]
//         [--json FILE] [--seed N]

#include "bench/server/burst/burst_run.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

template <typename Number>
bool readNumber(std::string_view text, Number& out) {
    return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc() && out > 0;
}

bool readWatch(const std::string& text, burst::WatchedProcess& process) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    process.label = text.substr(0, equals);
    return readNumber(std::string_view(text).substr(equals + 1), process.pid);
}

int usage(const char* problem) {
    std::fprintf(stderr,
                 "burst: %s\nusage: burst --target URL --deploy FILE [--clients N] [--draws D] "
                 "[--admitted-from URL] [--watch LABEL=PID]... [--first-source ADDRESS] "
                 "[--wait-per-draw SECONDS] [--json FILE] [--seed N]\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    burst::BurstOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return usage(("no value after " + name).c_str());
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (name == "--target") {
            options.target = value;
        } else if (name == "--deploy") {
            options.deployPath = value;
        } else if (name == "--clients") {
            ok = readNumber(value, options.clients);
        } else if (name == "--draws") {
            ok = readNumber(value, options.draws);
        } else if (name == "--admitted-from") {
            options.admittedFrom = value;
        } else if (name == "--watch") {
            options.processes.emplace_back();
            ok = readWatch(value, options.processes.back());
        } else if (name == "--first-source") {
            options.firstSource = value;
        } else if (name == "--wait-per-draw") {
            ok = readNumber(value, options.waitPerDrawSeconds);
        } else if (name == "--json") {
            options.jsonPath = value;
        } else if (name == "--seed") {
            ok = readNumber(value, options.seed);
        } else {
            return usage(("unknown option " + name).c_str());
        }
        if (!ok) {
            return usage(("bad value for " + name + ": " + value).c_str());
        }
    }
    if (options.target.empty() || options.deployPath.empty()) {
        return usage("--target and --deploy are needed");
    }
    return burst::runBurst(options);
}
