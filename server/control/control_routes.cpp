#include "server/control/control_routes.h"

#include "server/plain_answers.h"
#include "server/protocol/answer.h"
#include "server/routes.h"

namespace server {
namespace {

// A deadline a test sets, in milliseconds: from 1 ms to a day.
constexpr int64_t kMostDeadlineMs = 86'400'000;

nlohmann::ordered_json deadlinesJson(const HttpDeadlines& deadlines) {
    nlohmann::ordered_json json;
    json["headersMs"] = deadlines.headers.count();
    json["bodyMs"] = deadlines.body.count();
    json["answerMs"] = deadlines.answer.count();
    return json;
}

// Reads {"headersMs": N, "bodyMs": N, "answerMs": N}: the members given change, the others stay; false
// for anything else.
bool readDeadlines(const std::string& body, HttpDeadlines& deadlines) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) {
        return false;
    }
    HttpDeadlines read = deadlines;
    for (const auto& [name, value] : json.items()) {
        if (!value.is_number_integer() || value.get<int64_t>() < 1 ||
            value.get<int64_t>() > kMostDeadlineMs) {
            return false;
        }
        const auto ms = std::chrono::milliseconds(value.get<int64_t>());
        if (name == "headersMs") {
            read.headers = ms;
        } else if (name == "bodyMs") {
            read.body = ms;
        } else if (name == "answerMs") {
            read.answer = ms;
        } else {
            return false;
        }
    }
    deadlines = read;
    return true;
}

} // namespace

ControlRoutes::ControlRoutes(Lottery& lottery, const std::vector<std::unique_ptr<Relay>>& relays,
                             std::chrono::milliseconds relayAskLimit, RequestCounter& counter,
                             std::atomic<bool>& cut)
    : lottery_(lottery), relays_(relays), relayAskLimit_(relayAskLimit), counter_(counter), cut_(cut) {}

void ControlRoutes::setDeadlinesHook(HttpDeadlines deadlines, DeadlinesHook hook) {
    std::lock_guard lock(deadlinesMutex_);
    deadlines_ = deadlines;
    setDeadlines_ = std::move(hook);
}

std::vector<HttpRoute> ControlRoutes::routes() {
    std::vector<HttpRoute> table;
    table.push_back(
        exactRoute("GET", kControlRequestsPath, [this](const HttpRequest&, HttpResponse& response) {
            response.setContent(counter_.json(), kJsonType);
        }));
    table.push_back(
        exactRoute("POST", kControlDrawPath,
                   onWorker([this](const HttpRequest&, HttpResponse& response) { serveDraw(response); })));
    table.push_back(
        exactRoute("POST", kControlCutPath, [this](const HttpRequest& request, HttpResponse& response) {
            serveCut(request, response);
        }));
    table.push_back(exactRoute(
        "POST", kControlRelayPath,
        onWorker([this](const HttpRequest&, HttpResponse& response) { serveRelayAsk(response); })));
    table.push_back(
        exactRoute("POST", kControlDeadlinesPath, [this](const HttpRequest& request, HttpResponse& response) {
            serveDeadlines(request, response);
        }));
    return table;
}

void ControlRoutes::serveDraw(HttpResponse& response) {
    if (const auto drawn = lottery_.drawNow(); !drawn) {
        response.status = 500;
        response.setContent(answerText(static_cast<int>(ErrorCode::Internal), drawn.error(), ""), kJsonType);
        return;
    }
    const auto latest = lottery_.current()->pair.latest;
    nlohmann::ordered_json drawn;
    drawn["issue"] = latest.issueNumber();
    drawn["result"] = latest.result;
    drawn["time"] = latest.time;
    response.setContent(jsonText(drawn), kJsonType);
}

// Body "on" cuts every request's connection from now on, "off" answers them again.
void ControlRoutes::serveCut(const HttpRequest& request, HttpResponse& response) {
    if (request.body != "on" && request.body != "off") {
        answerJsonError(response, 400, ErrorCode::BadRequest);
        return;
    }
    cut_ = request.body == "on";
    nlohmann::ordered_json state;
    state["cut"] = cut_.load();
    response.setContent(jsonText(state), kJsonType);
}

// Every source of the relay asks now, one after the other; the answer is how that went: the first
// source's outcome, the draws added in all, and each source's outcome in order.
void ControlRoutes::serveRelayAsk(HttpResponse& response) {
    std::vector<RelayAsk> asks;
    for (const auto& relay : relays_) {
        if (auto ask = relay->askNow(relayAskLimit_)) {
            asks.push_back(std::move(*ask));
        }
    }
    if (relays_.empty() || asks.size() != relays_.size()) {
        answerJsonError(response, relays_.empty() ? 404 : 503, ErrorCode::Internal);
        return;
    }
    nlohmann::ordered_json outcome;
    outcome["outcome"] = relayOutcomeName(asks.front().outcome);
    size_t added = 0;
    nlohmann::ordered_json sources = nlohmann::ordered_json::array();
    for (const RelayAsk& ask : asks) {
        added += ask.added;
        sources.push_back(
            {{"outcome", relayOutcomeName(ask.outcome)}, {"added", ask.added}, {"message", ask.message}});
    }
    outcome["added"] = added;
    outcome["message"] = asks.front().message;
    outcome["sources"] = std::move(sources);
    response.setContent(jsonText(outcome), kJsonType);
}

// Body {"headersMs": N, "bodyMs": N, "answerMs": N} (milliseconds, any of them): the deadlines given
// change from now on; the answer is all of them as they stand.
void ControlRoutes::serveDeadlines(const HttpRequest& request, HttpResponse& response) {
    std::lock_guard lock(deadlinesMutex_);
    if (!setDeadlines_ || !readDeadlines(request.body, deadlines_)) {
        answerJsonError(response, 400, ErrorCode::BadParameter);
        return;
    }
    setDeadlines_(deadlines_);
    response.setContent(jsonText(deadlinesJson(deadlines_)), kJsonType);
}

} // namespace server
