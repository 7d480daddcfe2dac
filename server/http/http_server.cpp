#include "server/http/http_server.h"

#include "clock/clock.h"
#include "server/http/alarm_clock.h"
#include "server/http/worker_pool.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <microhttpd.h>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_set>

namespace server {
namespace {

constexpr size_t kStreamPieceBytes = 16 * 1024;
constexpr auto kStopBound = std::chrono::seconds(10);
constexpr const char* kTooManyHeaders = "431 请求头过多";

int64_t steadyMs() {
    return clocks::systemClock().monotonicMs();
}

// What the header deadline knows of a connection: its socket, and since when it has been waiting for
// a request's headers (0 while a request is being answered).
struct ConnectionWatch {
    int socket = -1;
    std::atomic<int64_t> headersSinceMs{0};
    bool cut = false;
};

enum class Stage { Receiving, Working, Ready, Answered };

struct Exchange {
    MHD_Connection* connection = nullptr;
    ConnectionWatch* watch = nullptr;
    const HttpRoute* route = nullptr; // null: not found
    HttpRequest request;
    HttpResponse response;
    size_t droppedBodyBytes = 0;
    std::atomic<Stage> stage{Stage::Receiving};
    bool delayed = false;
};

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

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
    Impl(std::vector<HttpRoute> routeTable, HttpHandler notFoundHandler, HttpLimits httpLimits)
        : routes(std::move(routeTable)), notFound(std::move(notFoundHandler)), limits(httpLimits),
          workers(limits.workerThreads), alarms([this] { cutLateHeaders(); }) {}

    // --- MHD callbacks -------------------------------------------------------------------------------
    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* upload, size_t* uploadBytes, void** context) {
        Impl& impl = *static_cast<Impl*>(self);
        auto* exchange = static_cast<Exchange*>(*context);
        if (exchange == nullptr) {
            return impl.begin(connection, url, method, context);
        }
        if (*uploadBytes > 0) {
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
        if (exchange->watch != nullptr) {
            exchange->watch->headersSinceMs = steadyMs();
        }
        delete exchange;
        *context = nullptr;
    }

    static void onConnection(void* self, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code) {
        Impl& impl = *static_cast<Impl*>(self);
        std::lock_guard lock(impl.watchMutex);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* watch = new ConnectionWatch;
            const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            watch->socket = info != nullptr ? info->connect_fd : -1;
            watch->headersSinceMs = steadyMs();
            impl.watches.insert(watch);
            *socketContext = watch;
            return;
        }
        auto* watch = static_cast<ConnectionWatch*>(*socketContext);
        impl.watches.erase(watch);
        delete watch;
        *socketContext = nullptr;
    }

    // A body in pieces; the response owns it and frees it with freeStream.
    struct Stream {
        Impl* owner;
        MHD_Connection* connection;
        BodyReader reader;
    };

    static void freeStream(void* cls) { delete static_cast<Stream*>(cls); }

    static ssize_t readPiece(void* cls, uint64_t offset, char* buffer, size_t capacity) {
        auto& stream = *static_cast<Stream*>(cls);
        Impl& impl = *stream.owner;
        if (impl.stopping) {
            return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        const BodyPiece piece = stream.reader(offset, buffer, capacity);
        switch (piece.kind) {
        case BodyPiece::Kind::Bytes:
            return piece.bytes > 0 ? static_cast<ssize_t>(piece.bytes) : MHD_CONTENT_READER_END_WITH_ERROR;
        case BodyPiece::Kind::Wait:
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
        auto* watch = socketWatch(connection);
        if (watch != nullptr) {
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
        request.peerAddress = client != nullptr ? addressText(client->client_addr) : "";
        exchange->route = findRoute(routes, request.method, request.path);
        const bool tooManyHeaders = request.headers.size() > limits.maxHeaderCount;
        if (tooManyHeaders) {
            exchange->stage = Stage::Answered;
        }
        *context = exchange.release();
        return tooManyHeaders
                   ? sendText(connection, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, kTooManyHeaders)
                   : MHD_YES;
    }

    // False when the body has gone so far beyond the limit that the connection is closed.
    bool receive(Exchange& exchange, const char* data, size_t bytes) {
        HttpRequest& request = exchange.request;
        const size_t room = limits.maxBodyBytes - request.body.size();
        if (!request.bodyTooLarge && bytes <= room) {
            request.body.append(data, bytes);
            return true;
        }
        request.bodyTooLarge = true;
        exchange.droppedBodyBytes += bytes;
        return exchange.droppedBodyBytes <= limits.maxDroppedBodyBytes;
    }

    MHD_Result proceed(Exchange& exchange) {
        switch (exchange.stage.load()) {
        case Stage::Receiving:
            if (exchange.route == nullptr || exchange.route->work == HandlerWork::Quick) {
                handle(exchange);
                return deliver(exchange);
            }
            return startWork(exchange);
        case Stage::Working:
        case Stage::Answered:
            return MHD_YES;
        case Stage::Ready:
            break;
        }
        return deliver(exchange);
    }

    void handle(Exchange& exchange) {
        const HttpHandler& handler = exchange.route != nullptr ? exchange.route->handler : notFound;
        handler(exchange.request, exchange.response);
        exchange.stage = Stage::Ready;
    }

    MHD_Result startWork(Exchange& exchange) {
        exchange.stage = Stage::Working;
        if (!suspend(exchange.connection)) {
            return MHD_NO;
        }
        workers.post([this, &exchange] {
            handle(exchange);
            resume(exchange.connection);
        });
        return MHD_YES;
    }

    MHD_Result deliver(Exchange& exchange) {
        const HttpResponse& response = exchange.response;
        if (response.delayMs > 0 && !exchange.delayed) {
            exchange.delayed = true;
            return suspendFor(exchange.connection, std::chrono::milliseconds(response.delayMs)) ? MHD_YES
                                                                                                : MHD_NO;
        }
        if (response.cutConnection) {
            return MHD_NO;
        }
        MHD_Response* answer = nullptr;
        if (response.streamedBytes) {
            answer = MHD_create_response_from_callback(*response.streamedBytes, kStreamPieceBytes, readPiece,
                                                       new Stream{this, exchange.connection, response.reader},
                                                       freeStream);
        } else {
            answer = MHD_create_response_from_buffer(
                response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
        }
        exchange.stage = Stage::Answered;
        return queue(exchange.connection, response.status, answer, response.contentType, response.headers);
    }

    static MHD_Result queue(MHD_Connection* connection, int status, MHD_Response* answer,
                            const std::string& contentType, const HttpFields& headers) {
        if (answer == nullptr) {
            return MHD_NO;
        }
        if (!contentType.empty()) {
            MHD_add_response_header(answer, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.c_str());
        }
        for (const auto& [name, value] : headers) {
            MHD_add_response_header(answer, name.c_str(), value.c_str());
        }
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), answer);
        MHD_destroy_response(answer);
        return queued;
    }

    static MHD_Result sendText(MHD_Connection* connection, int status, const char* text) {
        MHD_Response* answer = MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text),
                                                               MHD_RESPMEM_PERSISTENT);
        return queue(connection, status, answer, "text/plain; charset=utf-8", {});
    }

    static ConnectionWatch* socketWatch(MHD_Connection* connection) {
        const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info != nullptr ? static_cast<ConnectionWatch*>(info->socket_context) : nullptr;
    }

    // --- waiting connections --------------------------------------------------------------------------
    // Takes the connection out of the event loop; false when the server is stopping.
    bool suspend(MHD_Connection* connection) {
        {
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
        alarms.after(wait, [this, connection] { resume(connection); });
        return true;
    }

    void resume(MHD_Connection* connection) {
        MHD_resume_connection(connection);
        {
            std::lock_guard lock(suspendMutex);
            --suspended;
        }
        allResumed.notify_all();
    }

    // Shuts the sockets of connections that have spent too long on a request's headers; the event loop
    // then sees them end and closes them.
    void cutLateHeaders() {
        const int64_t nowMs = steadyMs();
        const int64_t deadlineMs = std::chrono::milliseconds(limits.headerDeadline).count();
        std::lock_guard lock(watchMutex);
        for (ConnectionWatch* watch : watches) {
            const int64_t since = watch->headersSinceMs;
            if (since != 0 && !watch->cut && nowMs - since > deadlineMs && watch->socket >= 0) {
                ::shutdown(watch->socket, SHUT_RDWR);
                watch->cut = true;
            }
        }
    }

    // --- the daemon -----------------------------------------------------------------------------------
    bool start(const std::string& host, int port, std::string& error);
    void stop();

    std::vector<HttpRoute> routes;
    HttpHandler notFound;
    HttpLimits limits;
    MHD_Daemon* daemon = nullptr;
    int boundPort = 0;

    std::mutex suspendMutex;
    std::condition_variable allResumed;
    size_t suspended = 0;
    std::atomic<bool> stopping{false};

    std::mutex watchMutex;
    std::unordered_set<ConnectionWatch*> watches;

    WorkerPool workers;
    AlarmClock alarms;
};

bool HttpServer::Impl::start(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(port);
    const char* node = host.empty() ? nullptr : host.c_str();
    if (getaddrinfo(node, portText.c_str(), &hints, &found) != 0 || found == nullptr) {
        error = "地址无效";
        return false;
    }
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);

    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (address.ss_family == AF_INET6) {
        flags |= MHD_USE_DUAL_STACK; // "::" takes IPv4 clients too
    }
    daemon = MHD_start_daemon(
        flags, static_cast<uint16_t>(port), nullptr, nullptr, &Impl::onRequest, this, MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE, limits.eventThreads,
        MHD_OPTION_CONNECTION_LIMIT, limits.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        limits.connectionsPerAddress, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemoryBytes,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits.idleTimeout.count()),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, limits.listenBacklog, MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted,
        this, MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, this, MHD_OPTION_END);
    if (daemon == nullptr) {
        error = "地址无效或端口已被占用";
        return false;
    }
    const auto* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    boundPort = info != nullptr ? info->port : port;
    return true;
}

void HttpServer::Impl::stop() {
    {
        std::lock_guard lock(suspendMutex);
        if (stopping.exchange(true) || daemon == nullptr) {
            return;
        }
    }
    // From here on the listening socket is ours to close, once the daemon's threads are gone.
    const MHD_socket listening = MHD_quiesce_daemon(daemon);
    alarms.ringAllNow();
    {
        // Suspended connections must be back in the loop before the daemon stops.
        std::unique_lock lock(suspendMutex);
        allResumed.wait_for(lock, kStopBound, [this] { return suspended == 0; });
    }
    MHD_stop_daemon(daemon);
    daemon = nullptr;
    if (listening != MHD_INVALID_SOCKET) {
        ::close(listening);
    }
}

HttpServer::HttpServer(std::vector<HttpRoute> routes, HttpHandler notFound, HttpLimits limits)
    : impl_(std::make_unique<Impl>(std::move(routes), std::move(notFound), limits)) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(const std::string& host, int port, std::string& error) {
    return impl_->start(host, port, error);
}

int HttpServer::port() const {
    return impl_->boundPort;
}

void HttpServer::stop() {
    impl_->stop();
}

} // namespace server
