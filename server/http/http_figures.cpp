/*
 * Resolves every counter to a pointer in the constructor, so that counting later is an array
 * lookup and an add. Without a registry the pointers lead to the object's own spare counter and
 * gauge, and the counting methods need no null check.
 */
#include "server/http/http_figures.h"

namespace server {
namespace {

constexpr const char* kStatusClassNames[] = {"1xx", "2xx", "3xx", "4xx", "5xx"};
// Indexed by the numeric value of HttpRefusal, so the order must follow that enum.
constexpr const char* kRefusalNames[] = {"connections_per_address", "header_count", "body_size",
                                         "header_deadline", "framing"};

} // namespace

HttpFigures::HttpFigures(Metrics* metrics, const std::vector<HttpRoute>& routes) {
    const auto counter = [&](std::string_view name, std::string_view help, const MetricLabels& labels) {
        return metrics != nullptr ? &metrics->counter(name, help, labels) : &nowhere_;
    };
    // Runs one step past the routes, so the last row is "other" and its index is routes.size().
    for (size_t i = 0; i <= routes.size(); ++i) {
        const std::string route = i < routes.size() ? routes[i].path : "other";
        auto& classes = answered_.emplace_back();
        for (size_t c = 0; c < kStatusClasses; ++c) {
            classes[c] =
                counter("lottery_http_requests_total", "HTTP requests answered, by route and status class.",
                        {{"route", route}, {"status", kStatusClassNames[c]}});
        }
    }
    for (size_t r = 0; r < kRefusals; ++r) {
        refused_[r] = counter(kRefusalsFamily, kRefusalsHelp, {{"limit", kRefusalNames[r]}});
    }
    open_ = metrics != nullptr
                ? &metrics->gauge("lottery_http_open_connections", "HTTP connections open now.")
                : &nowhereGauge_;
}

void HttpFigures::answered(size_t route, int status) {
    // Guards the index below: 204 gives 204 / 100 - 1 = 1, the "2xx" column, while 99 or 600 would
    // fall outside the row.
    if (route >= answered_.size() || status < 100 || status > 599) {
        return;
    }
    answered_[route][static_cast<size_t>(status / 100 - 1)]->add();
}

void HttpFigures::refused(HttpRefusal refusal, uint64_t count) {
    refused_[static_cast<size_t>(refusal)]->add(count);
}

void HttpFigures::connectionOpened() {
    open_->add(1);
}

void HttpFigures::connectionClosed() {
    open_->add(-1);
}

} // namespace server
