#pragma once
// One thread that runs every simulated client's HTTP exchanges at once: each exchange is one fresh
// connection from the client's own loopback address (as the client's transport makes one per request),
// the request sent whole, the answer read to its announced length or to the server's close, with the
// client's time-outs (connect 5 s, whole request 15 s). Wake-ups at a wall-clock time run on the same
// thread, so owners need no locks. Nothing is called back from inside start() or wakeAt().

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

namespace burst {

// An http:// address with an IPv4 host, as the simulator needs it.
struct Endpoint {
    uint32_t address = 0; // host byte order
    uint16_t port = 0;
    std::string hostHeader; // "A.B.C.D:PORT"
    std::string path;       // "/" when the address has none
};
std::optional<Endpoint> parseHttpUrl(std::string_view url);
std::string addressText(uint32_t address);
std::optional<uint32_t> parseAddress(const std::string& text);

// Why a call failed, as the report counts them.
enum class Failure : uint8_t {
    None,
    Refused,   // the connection was refused
    TimedOut,  // no connection within 5 s, or no whole answer within 15 s
    Reset,     // closed or reset before a whole answer
    Status,    // an answer with a status other than 200
    Errcode,   // a protocol answer with an errcode other than 0
    BadAnswer, // an answer that does not read as the protocol says
    Local,     // this machine could not make the connection (no descriptor, no address)
};
inline constexpr int kFailureKinds = 8;
const char* failureName(Failure failure);

struct Answer {
    Failure failure = Failure::None;
    int status = 0;
    std::string body;
};

class ExchangeOwner {
public:
    virtual ~ExchangeOwner() = default;
    virtual void onAnswer(Answer answer) = 0;
    virtual void onWake() = 0;

private:
    friend class ExchangeLoop;
    uint32_t wakeGeneration_ = 0;
};

struct Timeouts {
    int64_t connectMs = 5000;
    int64_t totalMs = 15000;
};

class ExchangeLoop {
public:
    // At most `maxOpen` connections at once; later exchanges wait their turn.
    ExchangeLoop(Timeouts timeouts, size_t maxOpen);
    ~ExchangeLoop();
    ExchangeLoop(const ExchangeLoop&) = delete;
    ExchangeLoop& operator=(const ExchangeLoop&) = delete;

    // One exchange for the owner, who has no other under way.
    void start(ExchangeOwner& owner, uint32_t sourceAddress, const Endpoint& target, std::string request);
    // Calls owner.onWake() at the wall-clock time; replaces the owner's earlier wake-up.
    void wakeAt(ExchangeOwner& owner, int64_t unixMs);
    // Runs until `done` says so (asked after every round of events) or `limitUnixMs` passes.
    void run(const std::function<bool()>& done, int64_t limitUnixMs);

    static int64_t nowUnixMs();

    // Whole answers (of any status) received in each wall-clock second.
    const std::vector<std::pair<int64_t, uint64_t>>& answersPerSecond() const { return answersPerSecond_; }
    // Exchanges that had to wait for a free connection because of maxOpen.
    uint64_t heldBack() const { return heldBack_; }

private:
    struct Exchange;
    struct Pending {
        ExchangeOwner* owner;
        uint32_t source;
        Endpoint target;
        std::string request;
    };
    struct Timer {
        int64_t atMs;
        ExchangeOwner* owner; // a wake-up; null for an exchange's deadline
        int fd;
        uint32_t generation;
        bool connectDeadline;
        bool operator>(const Timer& other) const { return atMs > other.atMs; }
    };

    void open(Pending pending);
    void finish(int fd, Answer answer);
    void onEvent(int fd, uint32_t events);
    bool onWritable(Exchange& exchange, int fd);
    void onReadable(Exchange& exchange, int fd);
    bool answerIsWhole(const Exchange& exchange, bool closed, Answer& answer);
    void runTimers(int64_t nowMs);
    void deliverReady();
    void countAnswer(int64_t nowMs);

    Timeouts timeouts_;
    size_t maxOpen_;
    int epoll_ = -1;
    std::vector<Exchange*> byFd_;
    size_t open_ = 0;
    std::deque<Pending> waiting_;
    std::deque<std::pair<ExchangeOwner*, Answer>> ready_;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    std::vector<std::pair<int64_t, uint64_t>> answersPerSecond_;
    uint64_t heldBack_ = 0;
};

} // namespace burst
