/*
 * Keeps one counter pointer per route and status class, one per refusal limit and a gauge of open
 * connections. serving() looks all of them up in the registry; the other calls then only follow a
 * pointer.
 */
#include "server/publish/http_metrics.h"

namespace server {
namespace {

constexpr const char* kStatusClassNames[] = {"1xx", "2xx", "3xx", "4xx", "5xx"};
// By HttpRefusal.
constexpr const char* kRefusalNames[kHttpRefusals] = {
    "connections_per_address", "header_count",   "body_size", "header_deadline", "framing",
    "body_deadline",           "answer_deadline"};

} // namespace

HttpMetrics::HttpMetrics(Metrics& metrics) : metrics_(metrics) {
    // Without this the pointers would be null, and a refusal before serving() would dereference
    // one.
    refused_.fill(&uncounted_);
}

void HttpMetrics::serving(const std::vector<HttpRoute>& routes) {
    answered_.clear();
    // One turn more than there are routes: with 3 routes, index 3 becomes "other".
    for (size_t i = 0; i <= routes.size(); ++i) {
        const std::string route = i < routes.size() ? routes[i].path : "other";
        auto& classes = answered_.emplace_back();
        for (size_t c = 0; c < kStatusClasses; ++c) {
            classes[c] = &metrics_.counter("lottery_http_requests_total",
                                           "HTTP requests answered, by route and status class.",
                                           {{"route", route}, {"status", kStatusClassNames[c]}});
        }
    }
    for (size_t r = 0; r < kHttpRefusals; ++r) {
        refused_[r] = &metrics_.counter(kRefusalsFamily, kRefusalsHelp, {{"limit", kRefusalNames[r]}});
    }
    open_ = &metrics_.gauge("lottery_http_open_connections", "HTTP connections open now.");
}

void HttpMetrics::answered(size_t route, int status) {
    // Before serving() the table is empty, so this check also drops early answers.
    if (route >= answered_.size() || status < 100 || status > 599) {
        return;
    }
    // 404 / 100 - 1 is 3, the "4xx" slot.
    answered_[route][static_cast<size_t>(status / 100 - 1)]->add();
}

void HttpMetrics::refused(HttpRefusal refusal, uint64_t count) {
    refused_[static_cast<size_t>(refusal)]->add(count);
}

void HttpMetrics::connectionOpened() {
    open_->add(1);
}

void HttpMetrics::connectionClosed() {
    open_->add(-1);
}

} // namespace server
