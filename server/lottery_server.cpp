#include "server/lottery_server.h"

#include "clock/rate_pacer.h"
#include "server/answer.h"
#include "server/connection_cutter.h"
#include "server/panel_page.h"
#include "server/routes.h"

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>

namespace server {

// cpp-httplib's server with a listen backlog fit for many clients connecting at once (the library's
// own is 5).
class HttpServer : public httplib::Server {
public:
    static constexpr int kListenBacklog = 1024;
    void widenBacklog() { ::listen(svr_sock_, kListenBacklog); }
    // The library's stop() does nothing until its accept loop runs; shutting the bound socket down
    // ends that loop as soon as it starts, so a stop that comes early is not lost.
    void stopEvenBeforeListening() {
        if (is_running()) {
            stop();
        } else {
            ::shutdown(svr_sock_, SHUT_RDWR);
        }
    }
};

namespace {

constexpr int kWorkerThreads = 64;
// Each connection holds a worker while it lasts; after this many requests it yields the worker, so
// clients beyond kWorkerThreads are served in turn instead of waiting for others to leave.
constexpr size_t kKeepAliveRequests = 100;
constexpr time_t kTimeoutSeconds = 5;
constexpr size_t kReleaseChunkBytes = 64 * 1024;
constexpr auto kTickPeriod = std::chrono::milliseconds(500);

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";

constexpr const char* kErrorPage = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                   "<title>500 服务器错误</title></head><body><h1>500 服务器错误</h1>"
                                   "<p>服务器暂时无法处理请求，请稍后再试。</p></body></html>";

std::string pathPattern(std::string_view path) {
    // Route patterns are regular expressions; these paths only need their dots escaped.
    std::string pattern;
    for (char c : path) {
        if (c == '.') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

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

// Sends the file's bytes [first, first + length), none at or beyond `limitBytes` into the file, at
// most `bytesPerSecond` (0: no limit). Returning false cuts the connection.
httplib::ContentProvider releaseProvider(const ReleaseFile& release, uint64_t first, uint64_t limitBytes,
                                         uint64_t bytesPerSecond, StopSignal& stopping) {
    auto pacer = std::make_shared<clocks::RatePacer>(clocks::systemClock(), 1);
    pacer->setLimit(static_cast<int64_t>(bytesPerSecond));
    return [&release, &stopping, first, limitBytes, pacer](size_t offset, size_t length,
                                                           httplib::DataSink& sink) {
        const uint64_t position = first + offset;
        if (position >= limitBytes) {
            return false;
        }
        for (int64_t waitMs = pacer->waitMs(); waitMs > 0; waitMs = pacer->waitMs()) {
            if (!stopping.waitFor(std::chrono::milliseconds(waitMs))) {
                return false;
            }
        }
        const uint64_t wanted = std::min<uint64_t>({length, kReleaseChunkBytes, limitBytes - position});
        const int64_t chunk = pacer->pieceBytes(static_cast<int64_t>(wanted));
        std::string buffer(static_cast<size_t>(chunk), '\0');
        const int64_t count = release.read(position, buffer.data(), buffer.size());
        if (count <= 0 || !sink.write(buffer.data(), static_cast<size_t>(count))) {
            return false;
        }
        pacer->sent(count);
        return true;
    };
}

// Reads a POST body of at most `limitBytes`; false when it is longer or does not arrive whole.
bool readBody(const httplib::ContentReader& reader, size_t limitBytes, std::string& body) {
    return reader([&body, limitBytes](const char* data, size_t length) {
        if (body.size() + length > limitBytes) {
            return false;
        }
        body.append(data, length);
        return true;
    });
}

} // namespace

LotteryServer::LotteryServer(const LaunchOptions& options, const net::DeploySettings& deploy,
                             Lottery& lottery, std::unique_ptr<ReleaseFile> release)
    : options_(options), lottery_(lottery), release_(std::move(release)), forecasts_(lottery),
      protocol_(deploy, lottery, keys_, options.faults, release_.get()),
      http_(std::make_unique<HttpServer>()) {
    protocol_.setForecastSource(
        [this](const std::string& planName) { return forecasts_.forecastFor(planName); });
    if (options_.testControl) {
        protocol_.setCallObserver([this](const std::string& name) { counter_.add(name); });
    }
    http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(kKeepAliveRequests);
    http_->set_keep_alive_timeout(kTimeoutSeconds);
    http_->set_read_timeout(kTimeoutSeconds);
    http_->set_write_timeout(kTimeoutSeconds);
    http_->set_payload_max_length(kMaxBodyBytes);
    addRoutes();
}

LotteryServer::~LotteryServer() {
    stop();
}

bool LotteryServer::bind(std::string& error) {
    if (options_.listenPort == 0) {
        port_ = http_->bind_to_any_port(options_.listenHost);
    } else if (http_->bind_to_port(options_.listenHost, options_.listenPort)) {
        port_ = options_.listenPort;
    } else {
        port_ = -1;
    }
    if (port_ <= 0) {
        error = "无法监听 " + options_.listenHost + ":" + std::to_string(options_.listenPort) +
                "（地址无效或端口已被占用）";
        return false;
    }
    http_->widenBacklog();
    return true;
}

bool LotteryServer::run() {
    // Draws are made on time even while nobody asks.
    std::thread ticker([this] {
        do {
            lottery_.current();
        } while (stopping_.waitFor(kTickPeriod));
    });
    const bool listened = http_->listen_after_bind();
    const bool stopRequested = stopping_.raised();
    stopping_.raise();
    ticker.join();
    return listened || stopRequested;
}

void LotteryServer::stop() {
    stopping_.raise();
    http_->stopEvenBeforeListening();
}

std::string LotteryServer::baseUrlFor(const httplib::Request& request) const {
    if (!options_.publicUrl.empty()) {
        return options_.publicUrl;
    }
    if (isWildcardHost(options_.listenHost)) {
        // Listening everywhere: announce the address the client used to reach us.
        const std::string host = request.get_header_value("Host");
        if (isPlainHost(host)) {
            return "http://" + host;
        }
    }
    return defaultPublicUrl(options_.listenHost, port_);
}

void LotteryServer::addRoutes() {
    http_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        const Faults& faults = options_.faults;
        if (request.path.starts_with("/control/")) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        if (options_.testControl) {
            counter_.countRequest(request.path);
        }
        if (faults.delayMs > 0) {
            stopping_.waitFor(std::chrono::milliseconds(faults.delayMs));
        }
        if (faults.cut || cutOnDemand_) {
            cutConnection(request.local_addr, request.local_port, request.remote_addr, request.remote_port);
            response.status = 200;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Only fills answers that have no body of their own (the library's 413, unknown addresses).
    http_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            if (response.status == 413) {
                response.set_content(errorAnswer(ErrorCode::TooLarge), kJsonType);
            } else if (response.status == 404) {
                response.set_content("404 未找到", kTextType);
            } else {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            return httplib::Server::HandlerResponse::Handled;
        }));

    // The body is read here rather than by the library, which would hold form bodies to 8 KiB.
    const auto protocol = [this](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) {
        std::string body;
        if (!readBody(reader, kMaxBodyBytes, body)) {
            response.status = 413;
            response.set_content(errorAnswer(ErrorCode::TooLarge), kJsonType);
            return;
        }
        serveProtocol(request, body, response);
    };
    for (const auto path : {kRootPath, kAppInitPath, kDrawPath}) {
        http_->Post(pathPattern(path), protocol);
    }
    http_->Get(pathPattern(kLatestIssuePath),
               [this](const httplib::Request&, httplib::Response& response) { serveLatestIssue(response); });
    http_->Get(pathPattern(kPanelPath),
               [this](const httplib::Request&, httplib::Response& response) { servePanel(response); });
    http_->Get(pathPattern(kReleasePrefix) + ".*",
               [this](const httplib::Request& request, httplib::Response& response) {
                   serveRelease(request, response);
               });

    if (!options_.testControl) {
        return;
    }
    http_->Get(pathPattern(kControlRequestsPath),
               [this](const httplib::Request&, httplib::Response& response) {
                   response.set_content(counter_.json(), kJsonType);
               });
    http_->Post(pathPattern(kControlDrawPath), [this](const httplib::Request&, httplib::Response& response) {
        std::string error;
        if (!lottery_.drawNow(error)) {
            response.status = 500;
            response.set_content(answerText(static_cast<int>(ErrorCode::Internal), error, ""), kJsonType);
            return;
        }
        const auto latest = lottery_.current()->pair.latest;
        nlohmann::ordered_json drawn;
        drawn["issue"] = latest.issueNumber();
        drawn["result"] = latest.result;
        drawn["time"] = latest.time;
        response.set_content(jsonText(drawn), kJsonType);
    });
    // Body "on" cuts every request's connection from now on, "off" answers them again.
    http_->Post(pathPattern(kControlCutPath),
                [this](const httplib::Request& request, httplib::Response& response) {
                    if (request.body != "on" && request.body != "off") {
                        response.status = 400;
                        response.set_content(errorAnswer(ErrorCode::BadRequest), kJsonType);
                        return;
                    }
                    cutOnDemand_ = request.body == "on";
                    nlohmann::ordered_json state;
                    state["cut"] = cutOnDemand_.load();
                    response.set_content(jsonText(state), kJsonType);
                });
}

void LotteryServer::serveProtocol(const httplib::Request& request, const std::string& body,
                                  httplib::Response& response) {
    if (options_.faults.htmlPage) {
        response.status = 500;
        response.set_content(kErrorPage, kHtmlType);
        return;
    }
    if (options_.faults.emptyBody) {
        response.set_content("", kJsonType);
        return;
    }
    response.set_content(protocol_.answer(body, request.remote_addr, baseUrlFor(request)), kJsonType);
}

void LotteryServer::serveLatestIssue(httplib::Response& response) {
    if (options_.faults.emptyLatestIssue) {
        response.set_content("", kTextType);
        return;
    }
    response.set_content(lottery_.current()->pair.latest.issueNumber(), kTextType);
}

void LotteryServer::servePanel(httplib::Response& response) {
    const auto snapshot = lottery_.current();
    std::vector<draws::DrawRecord> today;
    std::string error;
    if (!lottery_.drawsOfDate(snapshot->pair.latest.date, today, error)) {
        response.status = 500;
        response.set_content(kErrorPage, kHtmlType);
        return;
    }
    response.set_content(panelPage(snapshot->pair, today), kHtmlType);
}

void LotteryServer::serveRelease(const httplib::Request& request, httplib::Response& response) {
    const Faults& faults = options_.faults;
    if (release_ == nullptr || faults.release404 ||
        request.path != std::string(kReleasePrefix) + release_->fileName()) {
        response.status = 404;
        return;
    }
    // cpp-httplib 0.11 would apply the Range header itself after this handler, and gets ranges beyond
    // the end wrong; the request object is the library's own non-const one, so clearing its parsed
    // ranges hands range handling to this handler alone.
    const_cast<httplib::Request&>(request).ranges.clear();

    const uint64_t size = release_->sizeBytes();
    const ByteRange range =
        request.has_header("Range") ? parseByteRange(request.get_header_value("Range"), size) : ByteRange{};
    response.set_header("Accept-Ranges", "bytes");
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        response.set_content("416 请求的范围超出文件长度", kTextType);
        return;
    }
    uint64_t first = 0;
    uint64_t length = size;
    if (range.kind == ByteRange::Kind::Part) {
        first = range.first;
        length = range.last - range.first + 1;
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                 std::to_string(range.last) + "/" + std::to_string(size));
    }
    if (length == 0) {
        response.set_content("", "application/octet-stream");
        return;
    }
    const uint64_t limit = faults.releaseTruncateBytes.value_or(size);
    response.set_content_provider(
        length, "application/octet-stream",
        releaseProvider(*release_, first, limit, faults.releaseSlowBytesPerSecond, stopping_));
}

} // namespace server
