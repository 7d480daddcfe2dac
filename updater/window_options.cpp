#include "updater/window_options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace updater {

WindowOptions windowOptionsFromEnvironment() {
    WindowOptions options;
    const char* value = std::getenv(kTestTickVariable);
    if (value == nullptr) {
        return options;
    }
    const std::string_view text(value);
    int tickMs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), tickMs);
    if (error != std::errc() || end != text.data() + text.size() || tickMs < 1 ||
        tickMs > WindowOptions::kProgressTickMs) {
        return options;
    }
    options.startDelayMs = std::min(tickMs, WindowOptions::kStartDelayMs);
    options.progressTickMs = tickMs;
    return options;
}

} // namespace updater
