/*
 * Runs the whole burst from the parent process. It makes the start-up calls once, forks the shares
 * that simulate the clients, and then watches admissions and process usage from an event loop of
 * its own. An admission goes into the parent's tally and opens a new usage window, so admitted
 * draw i and usage window i belong together. Once the shares have ended or been stopped, their
 * outcome files are added to that same tally, and the report is built from it.
 */
#include "bench/server/burst/burst_run.h"

#include "bench/server/burst/burst_report.h"
#include "bench/server/burst/client_share.h"
#include "bench/server/burst/client_wire.h"
#include "bench/server/burst/draw_tally.h"
#include "draws/deployment.h"
#include "draws/server_api.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace burst {
namespace {

constexpr int32_t kAppId = 1011;
constexpr int64_t kObserveEveryMs = 100;
constexpr int64_t kSampleEveryMs = 200;
// Descriptors beyond one per client: the observer, the standard streams, the epoll set, /proc reads.
constexpr uint64_t kSpareDescriptors = 64;
// The observer asks from here, apart from the clients' addresses.
constexpr const char* kObserverSource = "127.0.0.1";

// Asks the latest-issue address every 100 ms and marks each change as the moment of admission (of
// every issue up to the new one, should one ask have missed an issue).
class AdmissionObserver final : public ExchangeOwner {
public:
    AdmissionObserver(ExchangeLoop& loop, const ClientWire& wire, const draws::LotteryCalendar& calendar,
                      Endpoint from, DrawTally& tally, const std::string& held,
                      std::function<void()> onAdmission)
        : loop_(loop), wire_(wire), calendar_(calendar), from_(std::move(from)), tally_(tally),
          latest_(calendar.issueFromNumber(held)), onAdmission_(std::move(onAdmission)) {}

    // Wakes and answers take turns: a wake starts one request and its answer books the next wake,
    // so the observer does not pile up requests when the server is slow.
    void onWake() override {
        loop_.start(*this, *parseAddress(kObserverSource), from_, wire_.latestIssueRequest(from_));
    }
    void onAnswer(Answer answer) override {
        // Read once, so all issues caught up by one answer get the same admission time.
        const int64_t now = ExchangeLoop::nowUnixMs();
        const auto issue =
            answer.failure == Failure::None ? calendar_.issueFromNumber(answer.body) : std::nullopt;
        // Walks the calendar one issue at a time: if the fifth issue is the latest known and the
        // answer names the eighth, the sixth, seventh and eighth are all admitted now. A failed or
        // unreadable answer, or an issue no later than the latest one, admits nothing.
        while (issue && latest_ && *latest_ < *issue) {
            latest_ = calendar_.next(*latest_);
            tally_.admitted(latest_->number(), now);
            onAdmission_();
        }
        // Booked after failures too, or one failed ask would end the watching. The 100 ms count
        // from the answer, so the time of the exchange comes on top.
        loop_.wakeAt(*this, now + kObserveEveryMs);
    }

private:
    ExchangeLoop& loop_;
    const ClientWire& wire_;
    const draws::LotteryCalendar& calendar_;
    Endpoint from_;
    DrawTally& tally_;
    // Starts at the draw held when the run began, so that draw itself is not marked as an
    // admission.
    std::optional<draws::Issue> latest_;
    std::function<void()> onAdmission_;
};

// Reads the watched processes' figures: CPU at each admission, the peak of memory in each window.
class UsageSampler final : public ExchangeOwner {
public:
    UsageSampler(ExchangeLoop& loop, std::vector<WatchedProcess> processes)
        : loop_(loop), processes_(std::move(processes)) {}

    // Closes the current window (if any) and opens the next.
    void newWindow() {
        // The CPU figures are running totals, so a window's share is the difference between the
        // readings at its two ends: 12.5 s at its opening and 14.0 s at its close give 1.5 s.
        std::vector<double> cpu;
        for (const auto& process : processes_) {
            cpu.push_back(readProcessUsage(process.pid).value_or(ProcessUsage{}).cpuSeconds);
        }
        if (!windows_.empty()) {
            for (size_t i = 0; i < cpu.size(); ++i) {
                windows_.back().cpuSeconds[i] = cpu[i] - cpuAtStart_[i];
            }
        }
        // One reading closes the old window and opens the new one, so no CPU time is lost or
        // counted twice between them.
        cpuAtStart_ = cpu;
        // Both lists have one entry per process, in the order of processes_. Sampling at once
        // gives even a window shorter than 200 ms a memory peak.
        windows_.push_back(WindowUsage{std::vector<double>(cpu.size()), std::vector<int64_t>(cpu.size())});
        sample();
    }
    void onWake() override {
        sample();
        loop_.wakeAt(*this, ExchangeLoop::nowUnixMs() + kSampleEveryMs);
    }
    // The sampler starts no exchanges; it is an ExchangeOwner for the sake of its wake-ups.
    void onAnswer(Answer) override {}
    const std::vector<WindowUsage>& windows() const { return windows_; }

private:
    void sample() {
        // The wake-ups begin with the run, before the first admission has opened a window to
        // record into.
        if (windows_.empty()) {
            return;
        }
        for (size_t i = 0; i < processes_.size(); ++i) {
            const auto usage = readProcessUsage(processes_[i].pid);
            auto& peak = windows_.back().peakResidentBytes[i];
            // A process that cannot be read leaves its peak as it was.
            peak = std::max(peak, usage ? usage->residentBytes : 0);
        }
    }

    ExchangeLoop& loop_;
    std::vector<WatchedProcess> processes_;
    // The readings at the opening of the last window, indexed like processes_.
    std::vector<double> cpuAtStart_;
    std::vector<WindowUsage> windows_;
};

// The counts are kept per whole second, so both bounds are cut down to seconds: 10,400 ms to
// 70,900 ms covers seconds 10 to 69. The second of the admission counts in full, with any answers
// just before it. A toMs of 0 leaves the end open.
uint64_t peakAnswersBetween(const std::map<int64_t, uint64_t>& answersPerSecond, int64_t fromMs,
                            int64_t toMs) {
    uint64_t peak = 0;
    for (const auto& [second, count] : answersPerSecond) {
        if (second >= fromMs / 1000 && (toMs == 0 || second < toMs / 1000)) {
            peak = std::max(peak, count);
        }
    }
    return peak;
}

// The client's own start-up calls, made once for every simulated client.
bool startUp(const BurstOptions& options, RunStart& start) {
    draws::ServerApi api(start.deployment.settings);
    std::vector<std::string> fields;
    if (!api.connect(options.target, kAppId) || !api.fetchNewestDraw(fields) ||
        !draws::fillPairFromFields(fields, start.held)) {
        std::fprintf(stderr, "burst: the start-up calls to %s failed: %s\n", options.target.c_str(),
                     api.lastError().c_str());
        return false;
    }
    const auto drawUrl = parseHttpUrl(api.initInfo().drawurl);
    const auto latestIssueUrl = parseHttpUrl(api.initInfo().newphase);
    const auto held =
        start.deployment.calendar().issueFromTexts(start.held.latest.date, start.held.latest.sequence);
    if (!drawUrl || !latestIssueUrl || !held) {
        std::fprintf(stderr, "burst: the init answer's addresses are not http://A.B.C.D:PORT/...: %s, %s\n",
                     api.initInfo().drawurl.c_str(), api.initInfo().newphase.c_str());
        return false;
    }
    start.drawUrl = *drawUrl;
    start.latestIssueUrl = *latestIssueUrl;
    // Counted by the calendar, options.draws issues on from the held one. Each share compares this
    // number with its own tally to know when it is done.
    start.lastIssue = start.deployment.calendar().advancedBy(*held, options.draws).number();
    return true;
}

// How many clients each process runs: as many as its open-files limit allows.
size_t clientsPerShare(size_t clients) {
    const uint64_t wanted = clients + kSpareDescriptors;
    // Child processes inherit the limit, so raising it here, before the forks, raises it for the
    // shares too.
    const uint64_t limit = raiseOpenFilesLimit(wanted);
    if (limit >= wanted) {
        std::printf("open files: limit %llu, one process for the clients\n",
                    static_cast<unsigned long long>(limit));
        return clients;
    }
    // With 10,000 clients and a limit of 4096, a share takes 4096 - 64 = 4032 clients, and
    // rounding up gives 3 processes.
    const size_t perShare = static_cast<size_t>(limit - kSpareDescriptors);
    std::printf("open files: limit %llu (raising the hard limit was refused), so the clients run in %zu "
                "processes\n",
                static_cast<unsigned long long>(limit), (clients + perShare - 1) / perShare);
    return perShare;
}

// The pid is above 0 while the child still has to be waited for and -1 once it has been.
struct Share {
    pid_t pid = -1;
    std::string outPath;
};

std::vector<Share> startShares(const BurstOptions& options, const RunStart& start, int64_t limitMs,
                               const std::string& folder) {
    const size_t perShare = clientsPerShare(options.clients);
    std::vector<Share> shares;
    // The caller has already checked that firstSource parses, which this dereference relies on.
    uint32_t source = *parseAddress(options.firstSource);
    for (size_t first = 0; first < options.clients; first += perShare) {
        // The last share takes whatever clients are left. The seed grows by one per share, so the
        // shares do not all draw the same sequence of phases.
        ShareOrder order{source, std::min(perShare, options.clients - first),
                         options.seed + uint32_t(shares.size()), limitMs,
                         folder + "/share-" + std::to_string(shares.size()) + ".json"};
        // fork copies unwritten stdout text into the child, so the buffer is emptied first to keep
        // that text from existing twice.
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            // _exit keeps the child from going on with this loop and forking shares of its own,
            // and skips the exit handlers and stdio buffers copied from the parent.
            _exit(runClientShare(start, order));
        }
        shares.push_back(Share{pid, order.outPath});
        // Steps over the addresses this share will use, with the same nextSource it uses itself,
        // so the next share goes on where this one ends.
        for (size_t i = 0; i < order.clients; ++i) {
            source = nextSource(source);
        }
    }
    return shares;
}

// WNOHANG makes waitpid return at once for a child still running, so this can be asked from inside
// the event loop. A reaped child's pid is cleared, because the system may give that number to
// another process. The exit status is not kept; runBurst judges a share by the file it left.
bool allEnded(std::vector<Share>& shares) {
    bool all = true;
    for (Share& share : shares) {
        if (share.pid > 0 && waitpid(share.pid, nullptr, WNOHANG) == share.pid) {
            share.pid = -1;
        }
        all = all && share.pid <= 0;
    }
    return all;
}

// SIGTERM makes a share leave its loop and write its figures. The blocking waitpid matters:
// runBurst reads the files right afterwards, and they must be finished by then.
void stopShares(std::vector<Share>& shares) {
    for (Share& share : shares) {
        if (share.pid > 0) {
            kill(share.pid, SIGTERM);
            waitpid(share.pid, nullptr, 0);
            share.pid = -1;
        }
    }
}

} // namespace

int runBurst(const BurstOptions& options) {
    RunStart start;
    start.deployment = draws::loadDeployment(options.deployPath);
    if (!start.deployment.ok) {
        std::fprintf(stderr, "burst: %s\n", start.deployment.error.c_str());
        return 1;
    }
    if (!parseAddress(options.firstSource) || !startUp(options, start)) {
        return 1;
    }
    const auto admittedFrom =
        options.admittedFrom.empty() ? start.latestIssueUrl : parseHttpUrl(options.admittedFrom);
    if (!admittedFrom) {
        std::fprintf(stderr, "burst: not an http://A.B.C.D:PORT/... address: %s\n",
                     options.admittedFrom.c_str());
        return 1;
    }
    const draws::LotteryCalendar calendar = start.deployment.calendar();
    // A due time that cannot be read becomes 0, and the limit below then counts from now.
    const int64_t dueMs =
        draws::lotteryTimeToUnix(start.held.next.time, calendar.utcOffsetMinutes()).value_or(0) * 1000;
    // There is one wait more than there are draws: 3 draws at 60 s each give (3 + 1) * 60 * 1000 =
    // 240,000 ms after the due time, or after now if that is later.
    const int64_t limitMs =
        std::max(dueMs, ExchangeLoop::nowUnixMs()) + (options.draws + 1) * options.waitPerDrawSeconds * 1000;
    std::printf("%zu clients from %s on, holding %s, due at %s; following %d draws up to %s\n",
                options.clients, options.firstSource.c_str(), start.held.latest.issueNumber().c_str(),
                start.held.next.time.c_str(), options.draws, start.lastIssue.c_str());

    // mkdtemp writes the chosen name over the X's, so it needs a writable array.
    char folderTemplate[] = "/tmp/burst-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate) != nullptr ? folderTemplate : "/tmp";
    // Forked before the parent's loop exists, so the children do not inherit its descriptors.
    std::vector<Share> shares = startShares(options, start, limitMs, folder);

    ExchangeLoop loop(Timeouts{}, 2);
    ClientWire wire(start.deployment.settings);
    DrawTally tally(options.clients);
    UsageSampler sampler(loop, options.processes);
    AdmissionObserver observer(loop, wire, calendar, *admittedFrom, tally, start.held.latest.issueNumber(),
                               [&] { sampler.newWindow(); });
    // Both first wakes are booked by hand, since each later one is booked by the one before it.
    loop.wakeAt(observer, ExchangeLoop::nowUnixMs());
    loop.wakeAt(sampler, ExchangeLoop::nowUnixMs());
    // A reference, so the stop condition below sees the list grow as the observer admits draws.
    const auto& admitted = tally.admittedIssues();
    loop.run(
        [&] {
            if (allEnded(shares)) {
                return true;
            }
            // The wait for the last draw ends a while after its admission.
            const auto* last = admitted.size() >= size_t(options.draws)
                                   ? tally.figures(admitted[options.draws - 1])
                                   : nullptr;
            // Until the last draw has been admitted there are no figures to count from, and only
            // the end of all shares or the time limit stops the loop.
            return last != nullptr &&
                   ExchangeLoop::nowUnixMs() > last->admittedMs + options.waitPerDrawSeconds * 1000;
        },
        limitMs + options.waitPerDrawSeconds * 1000);
    stopShares(shares);
    // A window gets its CPU figures when the next one opens, so without this call the last window
    // would show 0 seconds. The extra window it opens is not reported.
    sampler.newWindow();

    RunReport report;
    std::map<int64_t, uint64_t> answersPerSecond;
    for (const Share& share : shares) {
        ShareOutcome outcome;
        if (!readShareOutcome(share.outPath, outcome) || !tally.addJson(outcome.tallyJson)) {
            std::fprintf(stderr, "burst: a share of the clients left no figures in %s\n",
                         share.outPath.c_str());
            return 1;
        }
        std::remove(share.outPath.c_str());
        for (const auto& [second, count] : outcome.answersPerSecond) {
            // Shares running side by side report the same seconds; adding them gives the rate of
            // all clients together.
            answersPerSecond[second] += count;
        }
        report.heldBack += outcome.heldBack;
    }
    // rmdir removes only an empty folder, which is why each file is deleted once it has been read.
    rmdir(folder.c_str());

    // More draws than asked for may have been admitted by the time the loop ends; only the first
    // options.draws are reported.
    const size_t followed = std::min<size_t>(admitted.size(), size_t(options.draws));
    report.clients = options.clients;
    report.processes = options.processes;
    for (size_t i = 0; i < followed; ++i) {
        const DrawFigures* figures = tally.figures(admitted[i]);
        const int64_t nextMs = i + 1 < admitted.size() ? tally.figures(admitted[i + 1])->admittedMs : 0;
        // The report points into the tally and does not copy the figures, so the tally must
        // outlive the printing and the JSON below.
        report.draws.push_back(DrawReport{figures,
                                          peakAnswersBetween(answersPerSecond, figures->admittedMs, nextMs),
                                          sampler.windows()[i]});
    }
    report.wentBackwards = tally.wentBackwardsCount();
    report.mostFailedPollsInARow = tally.mostFailedPollsInARow();
    std::fputs(reportText(report).c_str(), stdout);
    // Too few draws is reported but is no failure: the exit code stays 0.
    if (followed < size_t(options.draws)) {
        std::printf("only %zu of %d draws were admitted within the run's time\n", followed, options.draws);
    }
    if (!options.jsonPath.empty() && !(std::ofstream(options.jsonPath) << reportJson(report))) {
        std::fprintf(stderr, "burst: cannot write %s\n", options.jsonPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace burst
