#include "server/lottery_server.h"

#include "clock/rate_pacer.h"
#include "server/health_check.h"
#include "server/protocol/answer.h"
#include "server/publish/dispute_list.h"
#include "server/publish/draw_feed.h"
#include "server/publish/panel_page.h"
#include "server/routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace server {
namespace {

constexpr uint64_t kReleasePieceBytes = 64 * 1024;
constexpr auto kTickPeriod = std::chrono::milliseconds(500);
// How long /control/relay waits for the ask beyond the ask's own time-out.
constexpr auto kRelayAskMargin = std::chrono::seconds(5);

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
constexpr const char* kBinaryType = "application/octet-stream";

constexpr const char* kErrorPage = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                   "<title>500 服务器错误</title></head><body><h1>500 服务器错误</h1>"
                                   "<p>服务器暂时无法处理请求，请稍后再试。</p></body></html>";

bool isPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 255) {
        return false;
    }
    for (char c : host) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                             c == ':' || c == '[' || c == ']';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Reads the file from byte `first` on (the HTTP layer stops at the body's length), none at or beyond
// `limitBytes` into the file, at most `bytesPerSecond` (0: no limit).
BodyReader releaseReader(const ReleaseFile& release, uint64_t first, uint64_t limitBytes,
                         uint64_t bytesPerSecond) {
    auto pacer = std::make_shared<clocks::RatePacer>(clocks::systemClock(), 1);
    pacer->setLimit(static_cast<int64_t>(bytesPerSecond));
    return [&release, first, limitBytes, pacer](uint64_t offset, char* buffer, size_t capacity) {
        const uint64_t position = first + offset;
        if (position >= limitBytes) {
            return BodyPiece{BodyPiece::Kind::Fail};
        }
        if (const int64_t waitMs = pacer->waitMs(); waitMs > 0) {
            return BodyPiece{BodyPiece::Kind::Wait, 0, waitMs};
        }
        const uint64_t wanted = std::min<uint64_t>({capacity, kReleasePieceBytes, limitBytes - position});
        const int64_t piece = pacer->pieceBytes(static_cast<int64_t>(wanted));
        const int64_t count = release.read(position, buffer, static_cast<size_t>(piece));
        if (count <= 0) {
            return BodyPiece{BodyPiece::Kind::Fail};
        }
        pacer->sent(count);
        return BodyPiece{BodyPiece::Kind::Bytes, static_cast<size_t>(count)};
    };
}

HttpRoute route(std::string method, std::string_view path, HandlerWork work, HttpHandler handler) {
    return HttpRoute{std::move(method), std::string(path), false, work, std::move(handler)};
}

} // namespace

LotteryServer::LotteryServer(const LaunchOptions& options, const net::DeploySettings& deploy,
                             Lottery& lottery, std::unique_ptr<ReleaseFile> release)
    : options_(options), lotteryName_(deploy.lotteryName), lottery_(lottery), release_(std::move(release)),
      forecasts_(lottery, &metrics_), statistics_(lottery),
      protocol_(deploy, lottery, keys_, options.faults, release_.get()) {
    // The command line's address wins over the deployment's, which wins over our own.
    if (options_.publicUrl.empty()) {
        options_.publicUrl = deploy.publicBaseUrl;
    }
    protocol_.countRefusalsIn(metrics_);
    metrics_.readAtScrape("lottery_keys_held", "Request keys handed out, neither used nor expired yet.",
                          [this] { return static_cast<double>(keys_.outstanding()); });
    protocol_.setForecastSource(
        [this](const std::string& planName) { return forecasts_.forecastFor(planName); });
    if (options_.testControl) {
        protocol_.setCallObserver([this](const std::string& name) { counter_.add(name); });
    }
    lottery_.registerFigures(metrics_);
    for (size_t source = 0; source < options_.source.urls.size(); ++source) {
        relays_.push_back(std::make_unique<Relay>(source, options_.source.urls[source], lottery_,
                                                  clocks::systemClock(), metrics_, options_.relayTiming));
    }
    HttpLimits limits;
    limits.maxBodyBytes = kMaxBodyBytes;
    auto table = routes();
    if (options_.testControl) {
        auto control = controlRoutes();
        table.insert(table.end(), control.begin(), control.end());
    }
    if (!options_.metricsHost.empty()) {
        metricsHttp_ = std::make_unique<HttpServer>(
            std::vector<HttpRoute>{route("GET", kMetricsPath, HandlerWork::Quick,
                                         [this](const HttpRequest&, HttpResponse& response) {
                                             response.setContent(metrics_.exposition(),
                                                                 Metrics::kContentType);
                                         })},
            [](const HttpRequest&, HttpResponse& response) {
                response.status = 404;
                response.setContent("404 未找到", kTextType);
            });
    }
    http_ = std::make_unique<HttpServer>(
        std::move(table), withFaults([](const HttpRequest&, HttpResponse& response) {
            response.status = 404;
            response.setContent("404 未找到", kTextType);
        }),
        limits, &metrics_, net::AddressRanges::parse(deploy.trustedProxies).value_or(net::AddressRanges{}));
}

LotteryServer::~LotteryServer() {
    stop();
    http_->stop();
    if (metricsHttp_) {
        metricsHttp_->stop();
    }
}

std::vector<HttpRoute> LotteryServer::routes() {
    const auto protocol = withFaults(
        [this](const HttpRequest& request, HttpResponse& response) { serveProtocol(request, response); });
    std::vector<HttpRoute> table;
    // Answered on the event threads; the calls that read the store move to a worker on their own.
    for (const auto path : {kRootPath, kAppInitPath, kDrawPath}) {
        table.push_back(route("POST", path, HandlerWork::Quick, protocol));
    }
    table.push_back(route("GET", kLatestIssuePath, HandlerWork::Quick,
                          withFaults([this](const HttpRequest& request, HttpResponse& response) {
                              serveLatestIssue(request, response);
                          })));
    table.push_back(
        route("GET", kPanelPath, HandlerWork::MayBlock,
              withFaults([this](const HttpRequest&, HttpResponse& response) { servePanel(response); })));
    table.push_back(route("GET", kPanelStatePath, HandlerWork::MayBlock,
                          withFaults([this](const HttpRequest& request, HttpResponse& response) {
                              servePanelState(request, response);
                          })));
    HttpRoute release = route("GET", kReleasePrefix, HandlerWork::Quick,
                              withFaults([this](const HttpRequest& request, HttpResponse& response) {
                                  serveRelease(request, response);
                              }));
    release.isPrefix = true;
    table.push_back(std::move(release));
    table.push_back(route("GET", kFeedPath, HandlerWork::MayBlock, withFaults(feedHandler(lottery_))));
    table.push_back(route("GET", kDisputesPath, HandlerWork::Quick, withFaults(disputesHandler(lottery_))));
    table.push_back(route("GET", kHealthPath, HandlerWork::MayBlock,
                          withFaults([this](const HttpRequest&, HttpResponse& response) {
                              const Health health =
                                  checkHealth(lottery_, options_.databasePath, options_.lateAfterSeconds);
                              response.status = health.healthy ? 200 : 503;
                              response.headers.emplace_back("Cache-Control", "no-store");
                              response.setContent(health.text + "\n", kTextType);
                          })));
    return table;
}

std::vector<HttpRoute> LotteryServer::controlRoutes() {
    std::vector<HttpRoute> table;
    table.push_back(route("GET", kControlRequestsPath, HandlerWork::Quick,
                          [this](const HttpRequest&, HttpResponse& response) {
                              response.setContent(counter_.json(), kJsonType);
                          }));
    table.push_back(route(
        "POST", kControlDrawPath, HandlerWork::MayBlock, [this](const HttpRequest&, HttpResponse& response) {
            std::string error;
            if (!lottery_.drawNow(error)) {
                response.status = 500;
                response.setContent(answerText(static_cast<int>(ErrorCode::Internal), error, ""), kJsonType);
                return;
            }
            const auto latest = lottery_.current()->pair.latest;
            nlohmann::ordered_json drawn;
            drawn["issue"] = latest.issueNumber();
            drawn["result"] = latest.result;
            drawn["time"] = latest.time;
            response.setContent(jsonText(drawn), kJsonType);
        }));
    // Body "on" cuts every request's connection from now on, "off" answers them again.
    table.push_back(route("POST", kControlCutPath, HandlerWork::Quick,
                          [this](const HttpRequest& request, HttpResponse& response) {
                              if (request.body != "on" && request.body != "off") {
                                  response.status = 400;
                                  response.setContent(errorAnswer(ErrorCode::BadRequest), kJsonType);
                                  return;
                              }
                              cutOnDemand_ = request.body == "on";
                              nlohmann::ordered_json state;
                              state["cut"] = cutOnDemand_.load();
                              response.setContent(jsonText(state), kJsonType);
                          }));
    // Every source of the relay asks at once, as when an issue falls due; the answer is how that went:
    // the first source's outcome, the draws added in all, and each source's outcome in order.
    table.push_back(route(
        "POST", kControlRelayPath, HandlerWork::MayBlock, [this](const HttpRequest&, HttpResponse& response) {
            const auto limit = std::chrono::milliseconds(options_.relayTiming.timeoutMs) + kRelayAskMargin;
            std::vector<RelayAsk> asks;
            for (const auto& relay : relays_) {
                if (auto ask = relay->askNow(limit)) {
                    asks.push_back(std::move(*ask));
                }
            }
            if (relays_.empty() || asks.size() != relays_.size()) {
                response.status = relays_.empty() ? 404 : 503;
                response.setContent(errorAnswer(ErrorCode::Internal), kJsonType);
                return;
            }
            nlohmann::ordered_json outcome;
            outcome["outcome"] = relayOutcomeName(asks.front().outcome);
            size_t added = 0;
            nlohmann::ordered_json sources = nlohmann::ordered_json::array();
            for (const RelayAsk& ask : asks) {
                added += ask.added;
                sources.push_back({{"outcome", relayOutcomeName(ask.outcome)},
                                   {"added", ask.added},
                                   {"message", ask.message}});
            }
            outcome["added"] = added;
            outcome["message"] = asks.front().message;
            outcome["sources"] = std::move(sources);
            response.setContent(jsonText(outcome), kJsonType);
        }));
    return table;
}

HttpHandler LotteryServer::withFaults(HttpHandler handler) {
    return [this, handler = std::move(handler)](const HttpRequest& request, HttpResponse& response) {
        const Faults& faults = options_.faults;
        if (options_.testControl) {
            counter_.countRequest(request.path);
        }
        response.delayMs = faults.delayMs;
        if (faults.cut || cutOnDemand_) {
            response.cutConnection = true;
            return;
        }
        handler(request, response);
    };
}

bool LotteryServer::bind(std::string& error) {
    std::string reason;
    if (!http_->start(options_.listenHost, options_.listenPort, reason)) {
        port_ = -1;
        error = "无法监听 " + options_.listenHost + ":" + std::to_string(options_.listenPort) + "（" +
                reason + "）";
        return false;
    }
    port_ = http_->port();
    if (metricsHttp_ && !metricsHttp_->start(options_.metricsHost, options_.metricsPort, reason)) {
        metricsPort_ = -1;
        error = "无法监听 " + options_.metricsHost + ":" + std::to_string(options_.metricsPort) + "（" +
                reason + "）";
        return false;
    }
    metricsPort_ = metricsHttp_ ? metricsHttp_->port() : 0;
    return true;
}

void LotteryServer::run() {
    for (const auto& relay : relays_) {
        relay->start();
    }
    // Draws are made on time on this thread (and only here), even while nobody asks, and draws another
    // process stored are taken up; the panel's statistics of a new draw are ready before the pages ask
    // (a failure is told then).
    do {
        lottery_.tick();
        const auto snapshot = lottery_.current();
        std::string ignored;
        statistics_.upTo(snapshot->pair.latest.issueNumber(), ignored);
    } while (stopping_.waitFor(kTickPeriod));
    http_->stop();
    if (metricsHttp_) {
        metricsHttp_->stop();
    }
    for (const auto& relay : relays_) {
        relay->finish();
    }
}

void LotteryServer::stop() {
    stopping_.raise();
    for (const auto& relay : relays_) {
        relay->stop();
    }
}

std::string LotteryServer::baseUrlFor(const HttpRequest& request) const {
    if (!options_.publicUrl.empty()) {
        return options_.publicUrl;
    }
    if (isWildcardHost(options_.listenHost)) {
        // Listening everywhere: announce the address the client used to reach us.
        const std::string host = request.header("Host").value_or("");
        if (isPlainHost(host)) {
            return "http://" + host;
        }
    }
    return defaultPublicUrl(options_.listenHost, port_);
}

void LotteryServer::serveProtocol(const HttpRequest& request, HttpResponse& response) {
    if (request.bodyTooLarge) {
        response.status = 413;
        response.setContent(errorAnswer(ErrorCode::TooLarge), kJsonType);
        return;
    }
    if (options_.faults.htmlPage) {
        response.status = 500;
        response.setContent(kErrorPage, kHtmlType);
        return;
    }
    if (options_.faults.emptyBody) {
        response.setContent("", kJsonType);
        return;
    }
    ProtocolService::Reply reply = protocol_.reply(request.body, request.peerAddress, baseUrlFor(request));
    if (reply.slow) {
        response.continueOnWorker = [slow = std::move(reply.slow)](HttpResponse& later) {
            later.setContent(slow(), kJsonType);
        };
        return;
    }
    response.setContent(std::move(reply.text), kJsonType);
}

// From memory, with the issue as its entity tag: a client that sends it back while the issue stands
// gets a 304 without a body.
void LotteryServer::serveLatestIssue(const HttpRequest& request, HttpResponse& response) {
    const std::string latest =
        options_.faults.emptyLatestIssue ? std::string() : lottery_.current()->pair.latest.issueNumber();
    const std::string tag = "\"" + latest + "\"";
    response.headers.emplace_back("ETag", tag);
    response.headers.emplace_back("Cache-Control", "no-cache");
    if (const auto known = request.header("If-None-Match"); known && entityTagMatches(*known, tag)) {
        response.status = 304;
        return;
    }
    response.setContent(latest, kTextType);
}

bool LotteryServer::panelContent(const LotterySnapshot& snapshot, std::vector<draws::DrawRecord>& today,
                                 std::shared_ptr<const draws::DrawStatistics>& statistics) {
    std::string error;
    if (!lottery_.drawsOfDate(snapshot.pair.latest.date, today, error) ||
        !(statistics = statistics_.upTo(snapshot.pair.latest.issueNumber(), error))) {
        std::fprintf(stderr, "读取开奖数据库失败：%s\n", error.c_str());
        return false;
    }
    return true;
}

void LotteryServer::servePanel(HttpResponse& response) {
    const auto snapshot = lottery_.current();
    std::vector<draws::DrawRecord> today;
    std::shared_ptr<const draws::DrawStatistics> statistics;
    if (!panelContent(*snapshot, today, statistics)) {
        response.status = 500;
        response.setContent(kErrorPage, kHtmlType);
        return;
    }
    response.setContent(panelPage(snapshot->pair, today, *statistics, lotteryName_, lottery_.drawsMadeUp()),
                        kHtmlType);
}

// The page asks every second; while it shows the latest draw the answer is the issue alone, made from
// memory. A newer draw's parts read today's draws; the statistics of the whole history are worked out
// once for it and kept.
void LotteryServer::servePanelState(const HttpRequest& request, HttpResponse& response) {
    const auto snapshot = lottery_.current();
    const std::string latest = snapshot->pair.latest.issueNumber();
    response.headers.emplace_back("Cache-Control", "no-store");
    if (request.queryValue("since") == latest) {
        response.setContent(panelState(latest, std::nullopt), kJsonType);
        return;
    }
    std::vector<draws::DrawRecord> today;
    std::shared_ptr<const draws::DrawStatistics> statistics;
    if (!panelContent(*snapshot, today, statistics)) {
        response.status = 500;
        response.setContent(errorAnswer(ErrorCode::Internal), kJsonType);
        return;
    }
    response.setContent(
        panelState(latest,
                   panelParts(snapshot->pair, today, *statistics, lotteryName_, lottery_.drawsMadeUp()),
                   request.queryValue("since")),
        kJsonType);
}

void LotteryServer::serveRelease(const HttpRequest& request, HttpResponse& response) {
    const Faults& faults = options_.faults;
    if (release_ == nullptr || faults.release404 ||
        request.path != std::string(kReleasePrefix) + release_->fileName()) {
        response.status = 404;
        response.setContent("404 未找到", kTextType);
        return;
    }
    const uint64_t size = release_->sizeBytes();
    const auto rangeHeader = request.header("Range");
    const ByteRange range = rangeHeader ? parseByteRange(*rangeHeader, size) : ByteRange{};
    response.headers.emplace_back("Accept-Ranges", "bytes");
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        response.setContent("416 请求的范围超出文件长度", kTextType);
        return;
    }
    uint64_t first = 0;
    uint64_t length = size;
    if (range.kind == ByteRange::Kind::Part) {
        first = range.first;
        length = range.last - range.first + 1;
        response.status = 206;
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                           std::to_string(range.last) + "/" +
                                                           std::to_string(size));
    }
    if (length == 0) {
        response.setContent("", kBinaryType);
        return;
    }
    const uint64_t limit = faults.releaseTruncateBytes.value_or(size);
    response.streamContent(length, kBinaryType,
                           releaseReader(*release_, first, limit, faults.releaseSlowBytesPerSecond));
}

} // namespace server
