// lottery-server: the reference lottery server. Wires the command line, the deployment settings, the
// draw store, the release file and the HTTP server together; SIGTERM and SIGINT stop it cleanly.
// "lottery-server import ..." imports draws instead (draw_import.h), "lottery-server correct ..."
// corrects one stored result (draw_correction.h).

#include "clock/clock.h"
#include "draws/deployment.h"
#include "server/launch_options.h"
#include "server/lottery/lottery.h"
#include "server/lottery_server.h"
#include "server/publish/release_file.h"
#include "server/sources/draw_correction.h"
#include "server/sources/draw_import.h"
#include "server/sources/relay.h"

#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;

std::string executableDirectory(const char* argv0) {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        path = std::filesystem::absolute(argv0, error);
    }
    return path.parent_path().string();
}

// Every connection costs an open file: the soft limit (1024 by default) goes up to the hard one, which
// the operator sets (the unit's LimitNOFILE=), so that a burst of clients is taken in.
void raiseOpenFilesLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

int fail(const std::string& message) {
    std::fprintf(stderr, "lottery-server：%s\n", message.c_str());
    return kUsageError;
}

std::string sourceText(const server::DrawSource& source) {
    switch (source.kind) {
    case server::DrawSourceKind::Generate:
        return "";
    case server::DrawSourceKind::None:
        return "，只提供库中已有的开奖";
    case server::DrawSourceKind::Relay: {
        std::string text = "，转发";
        for (const std::string& url : source.urls) {
            text += " " + server::sourceName(url);
        }
        if (source.urls.size() > 1) {
            text += "（" + std::to_string(source.agree) + " 个来源一致才收录）";
        }
        return text + (source.acceptGenerated ? "，也收模拟开奖" : "");
    }
    }
    return "";
}

// The release file "init" announces, with its signature when one is given; none without --release-file.
base::Result<std::unique_ptr<server::ReleaseFile>> openRelease(const server::LaunchOptions& options) {
    if (options.releaseFile.empty()) {
        return std::unique_ptr<server::ReleaseFile>();
    }
    auto release = server::ReleaseFile::open(options.releaseFile, options.releaseVersion);
    if (release && !options.releaseSignature.empty()) {
        if (auto signature = (*release)->attachSignature(options.releaseSignature); !signature) {
            return signature.failure();
        }
    }
    return release;
}

server::LotterySettings lotterySettings(const server::LaunchOptions& options,
                                        const draws::DeploymentLoad& deploy) {
    server::LotterySettings settings;
    settings.mode = options.source.kind == server::DrawSourceKind::Generate ? server::LotteryMode::MakesDraws
                    : options.source.kind == server::DrawSourceKind::Relay  ? server::LotteryMode::Relays
                                                                            : server::LotteryMode::Archive;
    settings.making.intervalSeconds = options.intervalSeconds;
    settings.utcOffsetMinutes = deploy.settings.lotteryUtcOffsetMinutes;
    settings.timetable = deploy.timetable;
    for (const std::string& url : options.source.urls) {
        settings.relay.sourceNames.push_back(server::sourceName(url));
    }
    settings.relay.agree = options.source.agree;
    settings.relay.acceptGenerated = options.source.acceptGenerated;
    settings.lateAfterSeconds = options.lateAfterSeconds;
    settings.store = options.store;
    return settings;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "import") {
        return server::runImport({arguments.begin() + 1, arguments.end()}, executableDirectory(argv[0]));
    }
    if (!arguments.empty() && arguments.front() == "correct") {
        return server::runCorrect({arguments.begin() + 1, arguments.end()}, executableDirectory(argv[0]));
    }
    const auto parse = server::parseLaunchOptions(arguments, executableDirectory(argv[0]));
    server::LaunchReading unused;
    const cli::CommandLine commandLine = server::launchCommandLine(unused);
    if (!parse) {
        return cli::refuse(commandLine, parse.error());
    }
    const auto& options = *parse;
    if (options.showHelp || options.showVersion) {
        return *cli::answerRequest(commandLine,
                                   options.showHelp ? cli::Request::Help : cli::Request::Version);
    }

    const auto deploy = draws::loadDeployment(options.deployPath);
    if (!deploy.ok) {
        return fail(deploy.error);
    }
    auto release = openRelease(options);
    if (!release) {
        return fail(release.error());
    }

    // Signals are taken by one waiting thread; every other thread is created with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away while we write must not end the process.
    signal(SIGPIPE, SIG_IGN);
    raiseOpenFilesLimit();

    auto opened =
        server::Lottery::open(options.databasePath, lotterySettings(options, deploy), clocks::systemClock());
    if (!opened) {
        return fail(opened.error());
    }
    const auto& lottery = *opened;
    server::LotteryServer httpServer(options, deploy.settings, *lottery, std::move(*release));
    if (auto bound = httpServer.bind(); !bound) {
        return fail(bound.error());
    }

    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        httpServer.stop();
    });
    const auto latest = lottery->current()->pair.latest;
    const std::string newest = latest.date.empty() ? "库中尚无开奖" : "最新一期 " + latest.issueNumber();
    std::printf("lottery-server 已启动：%s（%s）%s\n",
                server::defaultPublicUrl(options.listenHost, httpServer.port()).c_str(), newest.c_str(),
                sourceText(options.source).c_str());
    std::fflush(stdout);

    httpServer.run();
    // Wake the waiter if the server stopped for another reason.
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    return 0;
}
