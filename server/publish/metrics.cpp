/*
 * Keeps counters and gauges by family name and label set and writes them out as Prometheus text.
 * Registration goes through find under the mutex, then hands out a reference into a deque whose
 * elements do not move as it grows. Updates through that reference need no lock, while exposition
 * takes the mutex and reads the current values family by family.
 */
#include "server/publish/metrics.h"

#include <charconv>
#include <cmath>

namespace server {
namespace {

// Label values escape backslash, double quote and line feed; help texts backslash and line feed.
std::string escaped(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so a backslash added by one escape is not escaped again.
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"' && quotes) {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    return out;
}

// The result doubles as the series' identity in find, so the same labels in another order make
// another series. Names are written as given; only values are escaped.
std::string labelText(const MetricLabels& labels) {
    if (labels.empty()) {
        return {};
    }
    std::string text = "{";
    for (size_t i = 0; i < labels.size(); ++i) {
        text += (i > 0 ? "," : "") + labels[i].first + "=\"" + escaped(labels[i].second, true) + "\"";
    }
    return text + "}";
}

std::string numberText(double value) {
    // Handled first because to_chars would spell these "nan" and "inf", not the way the format
    // does.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+Inf" : "-Inf";
    }
    char buffer[32];
    // Writes the shortest text that reads back as the same double, at most 24 characters, so the
    // buffer suffices. No terminator is added, hence the end pointer below.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

} // namespace

// The caller holds mutex_ and must not keep the pointer: the series sit in a vector, and the next
// one added to the family may move them. Null means the name exists with the other type.
Metrics::Series* Metrics::find(std::string_view name, std::string_view help, Type type,
                               const MetricLabels& labels) {
    Family* family = nullptr;
    for (Family& candidate : families_) {
        if (candidate.name == name) {
            family = &candidate;
            break;
        }
    }
    if (family == nullptr) {
        family = &families_.emplace_back(Family{std::string(name), std::string(help), type, {}});
    } else if (family->type != type) {
        return nullptr;
    }
    const std::string rendered = labelText(labels);
    for (Series& series : family->series) {
        if (series.labels == rendered) {
            return &series;
        }
    }
    return &family->series.emplace_back(Series{rendered, nullptr, nullptr, {}});
}

Counter& Metrics::counter(std::string_view name, std::string_view help, const MetricLabels& labels) {
    std::lock_guard lock(mutex_);
    Series* series = find(name, help, Type::Counter, labels);
    if (series == nullptr) {
        return strayCounter_;
    }
    if (series->counter == nullptr) {
        series->counter = &counters_.emplace_back();
    }
    return *series->counter;
}

Gauge& Metrics::gauge(std::string_view name, std::string_view help, const MetricLabels& labels) {
    std::lock_guard lock(mutex_);
    Series* series = find(name, help, Type::Gauge, labels);
    // A series has one source of its value. One already read through a function gives the stray
    // gauge, which can be set but is not rendered.
    if (series == nullptr || series->read) {
        return strayGauge_;
    }
    if (series->gauge == nullptr) {
        series->gauge = &gauges_.emplace_back();
    }
    return *series->gauge;
}

void Metrics::readAtScrape(std::string_view name, std::string_view help, std::function<double()> read,
                           const MetricLabels& labels) {
    std::lock_guard lock(mutex_);
    Series* series = find(name, help, Type::Gauge, labels);
    // Ignored when the series already has a stored gauge, whose holders go on setting it.
    // Registering a function again replaces the earlier one.
    if (series != nullptr && series->gauge == nullptr) {
        series->read = std::move(read);
    }
}

std::string Metrics::exposition() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const Family& family : families_) {
        text += "# HELP " + family.name + " " + escaped(family.help, false) + "\n";
        text += "# TYPE " + family.name + (family.type == Type::Counter ? " counter\n" : " gauge\n");
        for (const Series& series : family.series) {
            // `read` runs with mutex_ held, so a function that registers a series in this registry
            // would deadlock. Counters are printed as integers, which keeps them exact beyond
            // 2^53, where a double would round.
            const std::string value = series.counter != nullptr ? std::to_string(series.counter->value())
                                      : series.gauge != nullptr ? numberText(series.gauge->value())
                                      : series.read             ? numberText(series.read())
                                                                : "0";
            text += family.name + series.labels + " " + value + "\n";
        }
    }
    return text;
}

} // namespace server
