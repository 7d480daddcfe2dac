#pragma once
// The readers of the values most options take, each refusing in the words of Given::expected:
//
//   flag(on)                         an option without a value sets `on`
//   text(into)                       any text, the empty one too
//   nonEmptyText(into, what)         any text but the empty one: "--plot 的取值应为 文件名："
//   wholeNumber(into, 1, 86400, "秒数")
//                                    decimal digits (a minus sign where the range allows it), nothing
//                                    else: "--interval 的取值应为 1 到 86400 之间的秒数：ten"
//   choice(into, {{"text", Text}, {"csv", Csv}})
//                                    one of the names: "--format 的取值应为 text、csv 或 json：xml"

#include "cli/command_line.h"
#include "text/number.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

Reader flag(bool& on);
Reader text(std::string& into);
Reader nonEmptyText(std::string& into, std::string_view what);

// "1 到 86400 之间的秒数".
std::string rangeText(int64_t minimum, int64_t maximum, std::string_view unit);

// "text、csv 或 json".
std::string alternativesText(const std::vector<std::string>& names);

// The range is cut to what Number holds, so that a table's bound can never wrap the value read.
template <std::integral Number>
Reader wholeNumber(Number& into, int64_t minimum, int64_t maximum, std::string unit) {
    if (!std::in_range<Number>(minimum)) {
        minimum = static_cast<int64_t>(std::numeric_limits<Number>::min());
    }
    if (!std::in_range<Number>(maximum)) {
        maximum = std::in_range<int64_t>(std::numeric_limits<Number>::max())
                      ? static_cast<int64_t>(std::numeric_limits<Number>::max())
                      : std::numeric_limits<int64_t>::max();
    }
    return [&into, minimum, maximum, unit = std::move(unit)](const Given& given) -> base::Result<void> {
        const auto number = ::text::readWholeNumber(given.value, minimum, maximum);
        if (!number) {
            return given.expected(rangeText(minimum, maximum, unit));
        }
        into = static_cast<Number>(*number);
        return base::ok();
    };
}

template <typename Value>
Reader choice(Value& into, std::vector<std::pair<std::string, Value>> names) {
    return [&into, names = std::move(names)](const Given& given) -> base::Result<void> {
        std::vector<std::string> allowed;
        for (const auto& [name, value] : names) {
            if (name == given.value) {
                into = value;
                return base::ok();
            }
            allowed.push_back(name);
        }
        return given.expected(alternativesText(allowed));
    };
}

} // namespace cli
