/*
 * Runs the routes on a libmicrohttpd daemon, whose callbacks land in Impl. A new request goes to
 * begin, the parts of its body to receive, and the end of the body to proceed, which runs the
 * handler and lets deliver queue the answer. One Exchange carries the request through these calls,
 * and its stage tells a repeated call what is left to do. Worker jobs and timed waits take the
 * connection out of the event loop through suspend and bring it back through resume. stop() relies
 * on the count those two keep, and waits for it before ending the daemon.
 */
#include "server/http/http_server.h"

#include "clock/clock.h"
#include "server/http/alarm_clock.h"
#include "server/http/connection_book.h"
#include "server/http/request_reading.h"
#include "server/http/worker_pool.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <microhttpd.h>
#include <mutex>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {
namespace {

constexpr auto kStopBound = std::chrono::seconds(10);
// MHD is given these two texts without copying them, so they must stay in memory while an answer
// is sent, as string literals do.
constexpr const char* kTooManyHeaders = "431 请求头过多";
constexpr const char* kTwoFramings = "400 请求体的长度有两种说法";
// Descriptors kept for everything but connections: the store, the release file, the relay, the
// event threads' own.
constexpr rlim_t kSpareDescriptors = 64;

// The stamps in a ConnectionWatch and the time given to cutLate must come from this one clock. It
// is monotonic, so setting the wall clock neither expires a deadline nor extends it.
int64_t steadyMs() {
    return clocks::systemClock().monotonicMs();
}

// Working means that a worker holds the request and response, and Ready that the response is
// filled in and may be delivered. A refusal goes straight from Receiving to Answered.
enum class Stage { Receiving, Working, Ready, Answered };

// Allocated in begin and owned by MHD's request context until onCompleted deletes it. A connection
// that is kept alive gets a new one for each request.
struct Exchange {
    MHD_Connection* connection = nullptr;
    ConnectionWatch* watch = nullptr;
    // Points into Impl::routes, so that table must not change while requests run; the figures'
    // route index is worked out from this pointer.
    const HttpRoute* route = nullptr; // null: not found
    HttpRequest request;
    HttpResponse response;
    size_t droppedBodyBytes = 0;
    // Written by a worker and read by an event thread. Storing Ready after the job has run also
    // makes the response's contents visible to the thread that delivers it.
    std::atomic<Stage> stage{Stage::Receiving};
    bool heldBack = false;
};

// A family other than IPv4 and IPv6 leaves the zeroed buffer untouched and gives an empty text.
std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

// MHD calls this for each field and stops at MHD_NO. Repeated names stay separate entries, and a
// parameter without a value becomes an empty string.
MHD_Result collectField(void* fields, MHD_ValueKind, const char* key, const char* value) {
    static_cast<HttpFields*>(fields)->emplace_back(key != nullptr ? key : "", value != nullptr ? value : "");
    return MHD_YES;
}

HttpFields fieldsOf(MHD_Connection* connection, MHD_ValueKind kind) {
    HttpFields fields;
    MHD_get_connection_values(connection, kind, collectField, &fields);
    return fields;
}

} // namespace

struct HttpServer::Impl {
    // Members are initialised in the order of their declaration, not of this list: limits come
    // before the book and workers that read them, and `uncounted` before the reference that may
    // bind to it.
    Impl(std::vector<HttpRoute> routeTable, HttpHandler notFoundHandler, HttpLimits httpLimits,
         HttpFigures* givenFigures, net::AddressRanges trustedProxies)
        : routes(std::move(routeTable)), notFound(std::move(notFoundHandler)), limits(httpLimits),
          figures(givenFigures != nullptr ? *givenFigures : uncounted),
          book(limits.connectionsPerAddress, std::move(trustedProxies)), workers(limits.workerThreads),
          alarms([this] { cutLate(); }) {
        setDeadlines(limits.deadlines);
        figures.serving(routes);
    }

    // --- MHD callbacks -------------------------------------------------------------------------------
    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* upload, size_t* uploadBytes, void** context) {
        Impl& impl = *static_cast<Impl*>(self);
        auto* exchange = static_cast<Exchange*>(*context);
        // An empty context marks the first call for a request, when only its headers are in.
        // onCompleted empties it again, so the next request on the connection starts afresh.
        if (exchange == nullptr) {
            return impl.begin(connection, url, method, context);
        }
        if (*uploadBytes > 0) {
            // The count is set to zero whether or not the bytes were kept, which tells MHD that
            // they are all consumed; bytes left over would be offered again. A false result closes
            // the connection.
            const bool keep = impl.receive(*exchange, upload, *uploadBytes);
            *uploadBytes = 0;
            return keep ? MHD_YES : MHD_NO;
        }
        return impl.proceed(*exchange);
    }

    static void onCompleted(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
        auto* exchange = static_cast<Exchange*>(*context);
        if (exchange == nullptr) {
            return;
        }
        // The answer stays the client's to take until the sweep finds it taken (connection_book.h).
        if (ConnectionWatch* watch = exchange->watch; watch != nullptr) {
            // A request may end in the middle of its body, so that clock is stopped here too. The
            // headers clock starts for the next request on the same connection.
            watch->bodySinceMs = 0;
            watch->headersSinceMs = steadyMs();
        }
        delete exchange;
        *context = nullptr;
    }

    // Refuses a connection from an address that holds its share already (a trusted proxy holds many).
    static MHD_Result onAccept(void* self, const sockaddr* address, socklen_t) {
        Impl& impl = *static_cast<Impl*>(self);
        if (impl.book.admits(address)) {
            return MHD_YES;
        }
        impl.figures.refused(HttpRefusal::ConnectionsPerAddress, 1);
        return MHD_NO;
    }

    static void onConnection(void* self, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code) {
        Impl& impl = *static_cast<Impl*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const auto* socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            const auto* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            // A zeroed address stands in when MHD reports none, so the book has a structure to
            // read in either case.
            sockaddr_in6 none{};
            *socketContext = impl.book.opened(
                socket != nullptr ? socket->connect_fd : -1,
                client != nullptr ? client->client_addr : reinterpret_cast<sockaddr*>(&none), steadyMs());
            impl.figures.connectionOpened();
            return;
        }
        // The watch opened at the start goes back to the book here, after serving all requests of
        // the connection.
        if (*socketContext != nullptr) {
            impl.book.closed(static_cast<ConnectionWatch*>(*socketContext));
            impl.figures.connectionClosed();
            *socketContext = nullptr;
        }
    }

    // A body in pieces; the response owns it and frees it with freeStream.
    struct Stream {
        // The stream has its own copy of the reader and no pointer to the Exchange, so it doesn't
        // depend on when that is deleted.
        Impl* owner;
        MHD_Connection* connection;
        ConnectionWatch* watch; // may be null
        BodyReader reader;
    };

    static void freeStream(void* cls) { delete static_cast<Stream*>(cls); }

    static ssize_t readPiece(void* cls, uint64_t offset, char* buffer, size_t capacity) {
        auto& stream = *static_cast<Stream*>(cls);
        Impl& impl = *stream.owner;
        // Ends a running download at its next piece, so that it can't suspend again during the
        // stop. The client sees the body cut short.
        if (impl.stopping) {
            return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        // Asked for more: the client has taken the pieces before.
        waitingForClient(stream.watch);
        const BodyPiece piece = stream.reader(offset, buffer, capacity);
        switch (piece.kind) {
        case BodyPiece::Kind::Bytes:
            // Zero would tell MHD that nothing is ready yet, though no wait has been arranged, so
            // a piece of no bytes counts as a failure.
            return piece.bytes > 0 ? static_cast<ssize_t>(piece.bytes) : MHD_CONTENT_READER_END_WITH_ERROR;
        case BodyPiece::Kind::Wait:
            // The connection is suspended before 0 is returned, so MHD doesn't ask again until the
            // alarm resumes it. With waitMs 200 the reader is asked for the same offset about 200
            // ms later.
            if (!impl.suspendFor(stream.connection, std::chrono::milliseconds(piece.waitMs))) {
                return MHD_CONTENT_READER_END_WITH_ERROR;
            }
            return 0;
        case BodyPiece::Kind::End:
            return MHD_CONTENT_READER_END_OF_STREAM;
        case BodyPiece::Kind::Fail:
            break;
        }
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }

    // --- one request -------------------------------------------------------------------------------
    MHD_Result begin(MHD_Connection* connection, const char* url, const char* method, void** context) {
        // The watch belongs to the connection and still holds the clocks of the request before; a
        // zero stamp marks a clock that isn't running. With the headers in, the body clock takes
        // over from the headers clock.
        auto* watch = socketWatch(connection);
        if (watch != nullptr) {
            watch->answerSinceMs = 0; // a client that asks again has taken the last answer in
            watch->bodySinceMs = steadyMs();
            watch->headersSinceMs = 0;
        }
        auto exchange = std::make_unique<Exchange>();
        exchange->connection = connection;
        exchange->watch = watch;
        HttpRequest& request = exchange->request;
        request.method = method;
        request.path = url;
        request.headers = fieldsOf(connection, MHD_HEADER_KIND);
        request.query = fieldsOf(connection, MHD_GET_ARGUMENT_KIND);
        const auto* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        const std::string peer = client != nullptr ? addressText(client->client_addr) : "";
        request.peerAddress =
            clientAddress(peer, watch != nullptr && watch->trusted, request.headers, book.trustedProxies());
        exchange->route = findRoute(routes, request.method, request.path);
        // The position in the table serves as the figures' index: in a table of five routes the
        // third gives 2, and a request without a route gives 5.
        const size_t routeIndex =
            exchange->route != nullptr ? size_t(exchange->route - routes.data()) : routes.size();
        // From here the context owns the exchange and onCompleted frees it, after a refusal as
        // well. This has to come before the checks below, which may answer and return.
        Exchange& begun = *exchange;
        *context = exchange.release();
        // A count equal to the limit passes: with the default, 100 headers are taken and 101
        // refused.
        if (request.headers.size() > limits.maxHeaderCount) {
            return refuse(begun, routeIndex, HttpRefusal::HeaderCount,
                          MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, kTooManyHeaders);
        }
        if (!hasOneFraming(request.headers)) {
            return refuse(begun, routeIndex, HttpRefusal::Framing, MHD_HTTP_BAD_REQUEST, kTwoFramings);
        }
        return MHD_YES;
    }

    // Answers at once with the refusal and closes the connection after it: nothing more of the
    // request is read.
    MHD_Result refuse(Exchange& exchange, size_t routeIndex, HttpRefusal why, int status, const char* text) {
        // Marked first, so that a later call to proceed neither runs the handler nor queues a
        // second answer.
        exchange.stage = Stage::Answered;
        if (exchange.watch != nullptr) {
            exchange.watch->bodySinceMs = 0;
        }
        waitingForClient(exchange.watch);
        // A refusal is counted twice on purpose of the two figures: once by the limit that
        // refused, once as an answer with its route and status.
        figures.refused(why, 1);
        figures.answered(routeIndex, status);
        MHD_Response* answer = MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text),
                                                               MHD_RESPMEM_PERSISTENT);
        // Without the close header, unread bytes of this request could be taken for the start of
        // the next one.
        return queue(exchange.connection, status, answer, "text/plain; charset=utf-8",
                     {{MHD_HTTP_HEADER_CONNECTION, "close"}});
    }

    // False when the body has gone so far beyond the limit that the connection is closed.
    bool receive(Exchange& exchange, const char* data, size_t bytes) {
        HttpRequest& request = exchange.request;
        // This can't wrap around, since the body grows only by pieces that fit into the room left.
        const size_t room = limits.maxBodyBytes - request.body.size();
        if (!request.bodyTooLarge && bytes <= room) {
            request.body.append(data, bytes);
            return true;
        }
        // The piece that doesn't fit is dropped whole, and so is each later one, however small, so
        // the body stays an unbroken start. With a limit of 65536 and 60000 bytes held, a piece of
        // 10000 leaves the body at 60000 and counts 10000 as dropped.
        request.bodyTooLarge = true;
        exchange.droppedBodyBytes += bytes;
        return exchange.droppedBodyBytes <= limits.maxDroppedBodyBytes;
    }

    // Reached when the body is complete, and again when a connection resumes before its answer is
    // queued. The handler runs on the first pass only; later passes go by the stage.
    MHD_Result proceed(Exchange& exchange) {
        switch (exchange.stage.load()) {
        case Stage::Receiving:
            if (exchange.watch != nullptr) {
                exchange.watch->bodySinceMs = 0; // the whole body is here
            }
            // This only counts the refusal. The handler still runs and has to look at bodyTooLarge
            // itself.
            if (exchange.request.bodyTooLarge) {
                figures.refused(HttpRefusal::BodySize, 1);
            }
            handle(exchange);
            // The continuation is moved out of the response, because the job is handed that same
            // response to fill in. One that the job sets there is not run: after Ready comes
            // delivery.
            if (auto rest = std::exchange(exchange.response.continueOnWorker, nullptr)) {
                return startWork(exchange, std::move(rest));
            }
            return deliver(exchange);
        case Stage::Working:
        case Stage::Answered:
            return MHD_YES;
        case Stage::Ready:
            break;
        }
        return deliver(exchange);
    }

    // Runs on an event thread, so a handler that blocks here holds up the other connections of
    // that thread. Ready is set afterwards so that a resume after a hold-back doesn't run the
    // handler again.
    void handle(Exchange& exchange) {
        const HttpHandler& handler = exchange.route != nullptr ? exchange.route->handler : notFound;
        handler(exchange.request, exchange.response);
        exchange.stage = Stage::Ready;
    }

    MHD_Result startWork(Exchange& exchange, HttpHandler job) {
        // Set before the job is posted: a quick worker could otherwise store Ready first and have
        // it overwritten by Working, and the answer would not be delivered.
        exchange.stage = Stage::Working;
        // The suspension must also come before the post, since the job may finish at once and its
        // resume needs a suspended connection.
        if (!suspend(exchange.connection)) {
            return MHD_NO;
        }
        workers.post([this, &exchange, job = std::move(job)] {
            job(exchange.request, exchange.response);
            // Ready must be stored before the resume, because the event thread may call proceed at
            // once and would find nothing to deliver under Working. After the resume the exchange
            // may be deleted, so the job doesn't touch it again.
            exchange.stage = Stage::Ready;
            resume(exchange.connection);
        });
        return MHD_YES;
    }

    MHD_Result deliver(Exchange& exchange) {
        const HttpResponse& response = exchange.response;
        // With holdBackMs 500 the first pass suspends for 500 ms, and the second finds heldBack
        // set and goes on. A silent close is held back as well, since it is checked after this.
        if (response.holdBackMs > 0 && !exchange.heldBack) {
            exchange.heldBack = true;
            return suspendFor(exchange.connection, std::chrono::milliseconds(response.holdBackMs)) ? MHD_YES
                                                                                                   : MHD_NO;
        }
        if (response.closeUnanswered) {
            return MHD_NO;
        }
        MHD_Response* answer = nullptr;
        // The length being set decides, not its value: a streamed length of 0 still takes this
        // branch.
        if (response.streamedBytes) {
            answer = MHD_create_response_from_callback(
                *response.streamedBytes, kAnswerPieceBytes, readPiece,
                new Stream{this, exchange.connection, exchange.watch, response.reader}, freeStream);
        } else {
            // MHD makes its own copy, because the body lives in the exchange and is deleted with
            // it.
            answer = MHD_create_response_from_buffer(
                response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
        }
        exchange.stage = Stage::Answered;
        waitingForClient(exchange.watch);
        figures.answered(exchange.route != nullptr ? size_t(exchange.route - routes.data()) : routes.size(),
                         response.status);
        return queue(exchange.connection, response.status, answer, response.contentType, response.headers);
    }

    static MHD_Result queue(MHD_Connection* connection, int status, MHD_Response* answer,
                            const std::string& contentType, const HttpFields& headers) {
        // Creating the response failed; MHD_NO then closes the connection.
        if (answer == nullptr) {
            return MHD_NO;
        }
        if (!contentType.empty()) {
            MHD_add_response_header(answer, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.c_str());
        }
        for (const auto& [name, value] : headers) {
            MHD_add_response_header(answer, name.c_str(), value.c_str());
        }
        // The queue takes its own reference to the answer, so destroying it next only gives up
        // ours, and MHD frees it once it is sent. For HEAD, MHD sends the head without the body.
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), answer);
        MHD_destroy_response(answer);
        return queued;
    }

    // The answer is the client's to take from now on.
    static void waitingForClient(ConnectionWatch* watch) {
        // Each call overwrites the stamp, so a streamed body is timed from piece to piece and not
        // as a whole.
        if (watch != nullptr) {
            watch->answerSinceMs = steadyMs();
        }
    }

    // Fetches the watch that onConnection stored as the socket's context, or null when there is
    // none.
    static ConnectionWatch* socketWatch(MHD_Connection* connection) {
        const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info != nullptr ? static_cast<ConnectionWatch*>(info->socket_context) : nullptr;
    }

    // --- waiting connections --------------------------------------------------------------------------
    // Takes the connection out of the event loop; false when the server is stopping.
    bool suspend(MHD_Connection* connection) {
        {
            // The flag is tested and the count raised under one lock, the one stop() sets the flag
            // under. Once it is set, the count can only fall.
            std::lock_guard lock(suspendMutex);
            if (stopping) {
                return false;
            }
            ++suspended;
        }
        MHD_suspend_connection(connection);
        return true;
    }

    bool suspendFor(MHD_Connection* connection, std::chrono::milliseconds wait) {
        if (!suspend(connection)) {
            return false;
        }
        // Each suspension is matched by one resume, here from the alarm. It is set only after the
        // connection is suspended, so that even a very short wait finds something to resume.
        alarms.after(wait, [this, connection] { resume(connection); });
        return true;
    }

    void resume(MHD_Connection* connection) {
        // The connection is resumed before the count falls. In the other order stop() could see
        // zero and end the daemon while a connection is still suspended.
        MHD_resume_connection(connection);
        {
            std::lock_guard lock(suspendMutex);
            --suspended;
        }
        allResumed.notify_all();
    }

    // Shuts the sockets of connections whose client has kept them waiting past a deadline; the event
    // loop then sees them end and closes them.
    void cutLate() {
        // Run by the alarm clock's sweep, so a late connection is cut at the first sweep after its
        // deadline rather than at the exact moment.
        const ConnectionBook::LateCuts cuts = book.cutLate(steadyMs());
        figures.refused(HttpRefusal::HeaderDeadline, cuts.headers);
        figures.refused(HttpRefusal::BodyDeadline, cuts.body);
        figures.refused(HttpRefusal::AnswerDeadline, cuts.answer);
    }

    void setDeadlines(const HttpDeadlines& deadlines) {
        const ConnectionBook::Deadlines inBook{deadlines.headers.count(), deadlines.body.count(),
                                               deadlines.answer.count()};
        // The sweep period is derived from the same deadlines, so both are changed together.
        book.setDeadlines(inBook);
        alarms.setSweepPeriod(std::chrono::milliseconds(ConnectionBook::sweepPeriodMs(inBook)));
    }

    // --- the daemon -----------------------------------------------------------------------------------
    base::Result<void> start(const std::string& host, int port);
    void stop();

    std::vector<HttpRoute> routes;
    HttpHandler notFound;
    HttpLimits limits;
    HttpFigures uncounted;
    HttpFigures& figures;
    ConnectionBook book;
    // Null before a successful start and after the stop; stop() uses it to tell whether there is a
    // daemon to end.
    MHD_Daemon* daemon = nullptr;
    int boundPort = 0;

    std::mutex suspendMutex;
    std::condition_variable allResumed;
    // Connections now out of the event loop, for a worker or an alarm; guarded by suspendMutex.
    size_t suspended = 0;
    // Set under suspendMutex, but atomic because readPiece reads it without the lock.
    std::atomic<bool> stopping{false};

    // Declared last, so destroyed first: the jobs and alarms use the members above.
    WorkerPool workers;
    AlarmClock alarms;
};

base::Result<void> HttpServer::Impl::start(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(port);
    // A null node together with AI_PASSIVE means all local interfaces. Of the addresses found, the
    // first is used.
    const char* node = host.empty() ? nullptr : host.c_str();
    if (getaddrinfo(node, portText.c_str(), &hints, &found) != 0 || found == nullptr) {
        return base::fail("地址无效");
    }
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);

    // Suspending connections has to be allowed here, or MHD would reject the calls that workers
    // and timed waits depend on.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (address.ss_family == AF_INET6) {
        flags |= MHD_USE_DUAL_STACK; // "::" takes IPv4 clients too
    }
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // With a limit of 1024 open files this gives 960 connections, even if 10000 are asked for. At
    // 128 files or fewer the reserve would take too much, so half is used: 100 files give 50.
    const auto connections = static_cast<unsigned>(std::min<rlim_t>(
        limits.connections,
        files.rlim_cur > kSpareDescriptors * 2 ? files.rlim_cur - kSpareDescriptors : files.rlim_cur / 2));
    // MHD reads the options as untyped variable arguments, so each value must have exactly the
    // type its option expects; hence the casts. The address given as an option carries the port
    // and takes precedence over the port argument.
    daemon = MHD_start_daemon(
        flags, static_cast<uint16_t>(port), &Impl::onAccept, this, &Impl::onRequest, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE,
        limits.eventThreads, MHD_OPTION_CONNECTION_LIMIT, connections, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        limits.connectionMemoryBytes, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(limits.idleTimeout.count()), MHD_OPTION_LISTEN_BACKLOG_SIZE,
        limits.listenBacklog, MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, this, MHD_OPTION_END);
    if (daemon == nullptr) {
        return base::fail("地址无效或端口已被占用");
    }
    // For port 0 the system picks the port, and only the daemon can tell which.
    const auto* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    boundPort = info != nullptr ? info->port : port;
    return base::ok();
}

void HttpServer::Impl::stop() {
    {
        std::lock_guard lock(suspendMutex);
        // Only the first call goes on, so the destructor's stop after an explicit one returns at
        // once.
        if (stopping.exchange(true) || daemon == nullptr) {
            return;
        }
    }
    // From here on the listening socket is ours to close, once the daemon's threads are gone.
    const MHD_socket listening = MHD_quiesce_daemon(daemon);
    // Timed waits come due now, so the wait below needn't last as long as they would; worker jobs
    // still have to finish by themselves.
    alarms.ringAllNow();
    {
        // Suspended connections must be back in the loop before the daemon stops.
        std::unique_lock lock(suspendMutex);
        allResumed.wait_for(lock, kStopBound, [this] { return suspended == 0; });
    }
    // This ends the event threads, so no callback runs after it and the listening socket can be
    // closed.
    MHD_stop_daemon(daemon);
    daemon = nullptr;
    if (listening != MHD_INVALID_SOCKET) {
        ::close(listening);
    }
}

HttpServer::HttpServer(std::vector<HttpRoute> routes, HttpHandler notFound, HttpLimits limits,
                       HttpFigures* figures, net::AddressRanges trustedProxies)
    : impl_(std::make_unique<Impl>(std::move(routes), std::move(notFound), limits, figures,
                                   std::move(trustedProxies))) {}

// The daemon's threads call into Impl, so they must end before its members are destroyed.
HttpServer::~HttpServer() {
    stop();
}

base::Result<void> HttpServer::start(const std::string& host, int port) {
    return impl_->start(host, port);
}

void HttpServer::setDeadlines(const HttpDeadlines& deadlines) {
    impl_->setDeadlines(deadlines);
}

int HttpServer::port() const {
    return impl_->boundPort;
}

void HttpServer::stop() {
    impl_->stop();
}

} // namespace server
