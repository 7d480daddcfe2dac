#include "updater/window_options.h"

#include "text/number.h"

#include <algorithm>
#include <cstdlib>

namespace updater {

WindowOptions windowOptionsFromEnvironment() {
    WindowOptions options;
    const char* value = std::getenv(kTestTickVariable);
    if (value == nullptr) {
        return options;
    }
    const auto tickMs = text::readWholeNumber(value, 1, WindowOptions::kProgressTickMs);
    if (!tickMs) {
        return options;
    }
    options.progressTickMs = static_cast<int>(*tickMs);
    options.startDelayMs = std::min(options.progressTickMs, WindowOptions::kStartDelayMs);
    return options;
}

} // namespace updater
