/*
 * Assembles the server's parts around one lottery, answers requests and keeps the draws coming.
 * The constructor wires the parts and builds the HTTP servers, bind() opens the listeners, and
 * run() starts the relays and ticks the lottery until stop() raises the signal. Handlers and the
 * loop share the lottery, the statistics and the metrics.
 */
#include "server/lottery_server.h"

#include "server/plain_answers.h"

#include <chrono>

namespace server {
namespace {

// How long /control/relay waits for the ask beyond the ask's own time-out.
constexpr auto kRelayAskMargin = std::chrono::seconds(5);

// The command line's address wins over the deployment's, which wins over our own.
LaunchOptions withPublicUrl(LaunchOptions options, const net::DeploySettings& deploy) {
    if (options.publicUrl.empty()) {
        options.publicUrl = deploy.publicBaseUrl;
    }
    return options;
}

// The margin lets the ask reach its own time-out first: with timeoutMs at 10000 the control room
// gets 15000 ms.
ControlSettings controlSettings(const LaunchOptions& options) {
    return ControlSettings{options.faults, options.testControl,
                           std::chrono::milliseconds(options.relayTiming.timeoutMs) + kRelayAskMargin};
}

base::Result<void> listenFailure(const std::string& host, int port, const std::string& reason) {
    return base::fail("无法监听 " + host + ":" + std::to_string(port) + "（" + reason + "）");
}

} // namespace

// Members are made in the header's order, not this list's, so metrics_, release_ and keys_ exist
// before the parts that take them. The arguments use options_, which has the public URL filled in,
// and release_, since the release parameter has been moved from. relays_ is still empty when
// control_ receives it.
LotteryServer::LotteryServer(const LaunchOptions& options, const net::DeploySettings& deploy,
                             Lottery& lottery, std::unique_ptr<ReleaseFile> release)
    : options_(withPublicUrl(options, deploy)), lottery_(lottery), release_(std::move(release)),
      forecasts_(lottery, &metrics_), statistics_(lottery), protocol_(deploy, lottery, keys_, release_.get()),
      protocolRoutes_(protocol_, options_.publicUrl, options_.listenHost),
      panelRoutes_(lottery, statistics_, deploy.lotteryName, options_.panelPollMs),
      releaseRoutes_(release_.get()),
      healthRoutes_(lottery, metrics_, options_.databasePath, options_.lateAfterSeconds),
      control_(controlSettings(options_), lottery, relays_), httpFigures_(metrics_) {
    protocol_.countRefusalsIn(metrics_);
    metrics_.readAtScrape("lottery_keys_held", "Request keys handed out, neither used nor expired yet.",
                          [this] { return static_cast<double>(keys_.outstanding()); });
    protocol_.setForecastSource(
        [this](const std::string& planName) { return forecasts_.forecastFor(planName); });
    control_.watch(protocol_);
    lottery_.registerFigures(metrics_);
    // A relay's index is its address's place in urls; main.cpp fills relay.sourceNames in the same
    // order, so the two must stay aligned.
    for (size_t source = 0; source < options_.source.urls.size(); ++source) {
        relays_.push_back(std::make_unique<Relay>(source, options_.source.urls[source], lottery_,
                                                  clocks::systemClock(), metrics_, options_.relayTiming));
    }
    if (!options_.metricsHost.empty()) {
        metricsHttp_ = std::make_unique<HttpServer>(healthRoutes_.metricsRoutes(), notFoundHandler());
    }
    HttpLimits limits;
    limits.maxBodyBytes = kMaxBodyBytes;
    // http_ is still null here. The hook reads it only when called, so it must not be called
    // before the server below is made.
    control_.setDeadlinesHook(limits.deadlines,
                              [this](const HttpDeadlines& deadlines) { http_->setDeadlines(deadlines); });
    // If deploy.trustedProxies does not parse, an empty set of ranges is used.
    http_ = std::make_unique<HttpServer>(
        control_.wrap(routes()), control_.wrapNotFound(notFoundHandler()), limits, &httpFigures_,
        net::AddressRanges::parse(deploy.trustedProxies).value_or(net::AddressRanges{}));
}

// Covers a server that was bound but never run, or whose bind() failed halfway. After run() these
// calls come a second time.
LotteryServer::~LotteryServer() {
    stop();
    http_->stop();
    if (metricsHttp_) {
        metricsHttp_->stop();
    }
}

std::vector<HttpRoute> LotteryServer::routes() {
    std::vector<HttpRoute> table;
    // Elements of an initializer list are const, so each table is copied into area and its routes
    // are moved out of that copy.
    for (auto area :
         {protocolRoutes_.routes(), panelRoutes_.routes(), releaseRoutes_.routes(), healthRoutes_.routes()}) {
        table.insert(table.end(), std::make_move_iterator(area.begin()), std::make_move_iterator(area.end()));
    }
    return table;
}

base::Result<void> LotteryServer::bind() {
    if (auto started = http_->start(options_.listenHost, options_.listenPort); !started) {
        port_ = -1;
        return listenFailure(options_.listenHost, options_.listenPort, started.error());
    }
    // With listenPort 0 the real port is known only after the start, so the routes learn it here.
    port_ = http_->port();
    protocolRoutes_.listeningOn(port_);
    if (metricsHttp_) {
        // If this listener fails, the main one is already open and stays so until the destructor.
        // metricsPort_ is then -1, while 0 means that none was asked for.
        if (auto started = metricsHttp_->start(options_.metricsHost, options_.metricsPort); !started) {
            metricsPort_ = -1;
            return listenFailure(options_.metricsHost, options_.metricsPort, started.error());
        }
    }
    metricsPort_ = metricsHttp_ ? metricsHttp_->port() : 0;
    return base::ok();
}

// Blocks the calling thread until stop(). The loop tests the signal after its body, so one tick
// happens even when stop() came first.
void LotteryServer::run() {
    for (const auto& relay : relays_) {
        relay->start();
    }
    // Draws are made on time on this thread (the test control's draw aside), even while nobody asks, and
    // draws another process stored are taken up; the panel's statistics of a new draw are ready before the
    // pages ask (a failure is told then).
    do {
        lottery_.tick();
        const auto snapshot = lottery_.current();
        (void)statistics_.upTo(snapshot->pair.latest.issueNumber());
    } while (stopping_.waitFor(std::chrono::milliseconds(options_.tickMs)));
    // Requests end before the relays finish, because the control room was given relays_ and its
    // routes may still be using them.
    http_->stop();
    if (metricsHttp_) {
        metricsHttp_->stop();
    }
    for (const auto& relay : relays_) {
        relay->finish();
    }
}

// Only signals: the listeners are closed by run() or the destructor. main.cpp calls it from the
// signal thread and the destructor calls it again, so it must bear repeated calls.
void LotteryServer::stop() {
    stopping_.raise();
    for (const auto& relay : relays_) {
        relay->stop();
    }
}

} // namespace server
