#pragma once
// The one place where the server's figures are counted: a registry of counters and gauges that every
// room registers its series in at start-up, and that renders them all in the Prometheus text exposition
// format for GET /metrics.
//
// A series is registered once and counted through the reference it returns, lock-free on the hot path:
// keep the reference (a pointer member), do not look it up per request. Registering the same name and
// labels again returns the same series. A gauge may instead be read at scrape time from a function
// (readAtScrape), for figures that another object already holds (the newest draw's age, keys held).
//
// Names follow Prometheus's rules: base units in the name (_seconds, _bytes), counters end in _total;
// labels only for dimensions with a few known values (route, status class, cause, source), never an
// address, an issue number or a key.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

using MetricLabels = std::vector<std::pair<std::string, std::string>>;

class Counter {
public:
    void add(uint64_t count = 1) { value_.fetch_add(count, std::memory_order_relaxed); }
    uint64_t value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> value_{0};
};

class Gauge {
public:
    void set(double value) { value_.store(value, std::memory_order_relaxed); }
    void add(double delta) { value_.fetch_add(delta, std::memory_order_relaxed); }
    double value() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<double> value_{0};
};

class Metrics {
public:
    Metrics() = default;
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // The series of a family with these labels, made on first use. `help` is the family's one line of
    // explanation (the first registration's is kept). A name already registered as another type is a
    // programming error; the call then returns a series that is never rendered.
    Counter& counter(std::string_view name, std::string_view help, const MetricLabels& labels = {});
    Gauge& gauge(std::string_view name, std::string_view help, const MetricLabels& labels = {});
    // A gauge whose value `read` gives at each scrape; `read` must be safe from the scraping thread and
    // stay valid as long as the registry.
    void readAtScrape(std::string_view name, std::string_view help, std::function<double()> read,
                      const MetricLabels& labels = {});

    // Every family in the order of registration, in the text exposition format (version 0.0.4).
    std::string exposition() const;

    static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

private:
    enum class Type { Counter, Gauge };
    struct Series {
        std::string labels; // rendered: {a="x",b="y"}, or empty
        Counter* counter = nullptr;
        Gauge* gauge = nullptr;
        std::function<double()> read;
    };
    struct Family {
        std::string name;
        std::string help;
        Type type = Type::Counter;
        std::vector<Series> series;
    };

    Series* find(std::string_view name, std::string_view help, Type type, const MetricLabels& labels);

    mutable std::mutex mutex_;
    std::deque<Family> families_;
    // Stable addresses for the values handed out.
    std::deque<Counter> counters_;
    std::deque<Gauge> gauges_;
    Counter strayCounter_;
    Gauge strayGauge_;
};

} // namespace server
