/*
 * Builds readers that put an option's value into a variable the caller owns, along with the
 * Chinese phrases for their refusals. Each reader keeps a reference to that variable, so the
 * variable must outlive the reader.
 */
#include "cli/value_readers.h"

#include <charconv>

namespace cli {

Reader flag(bool& on) {
    return [&on](const Given&) -> base::Result<void> {
        on = true;
        return base::ok();
    };
}

Reader text(std::string& into) {
    return [&into](const Given& given) -> base::Result<void> {
        into = given.value;
        return base::ok();
    };
}

Reader nonEmptyText(std::string& into, std::string_view what) {
    // The description is copied, because the viewed text may be gone when the reader runs.
    return [&into, what = std::string(what)](const Given& given) -> base::Result<void> {
        if (given.value.empty()) {
            return given.expected(what);
        }
        into = given.value;
        return base::ok();
    };
}

std::string rangeText(int64_t minimum, int64_t maximum, std::string_view unit) {
    return std::to_string(minimum) + " 到 " + std::to_string(maximum) + " 之间的" + std::string(unit);
}

std::string alternativesText(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // Names a, b and c give "a、b 或 c"; the first place is tested before the last, so a single
        // name stands bare.
        text += (i == 0 ? "" : i + 1 == names.size() ? " 或 " : "、") + names[i];
    }
    return text;
}

} // namespace cli
