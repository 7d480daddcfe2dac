#pragma once
// The command line of lottery-server: its table of options (cli/command_line.h), from which the reading,
// the --help and the manual page are made, and the checks of the choices that only go together.

#include "base/result.h"
#include "cli/command_line.h"
#include "server/control/faults.h"
#include "server/lottery/store_options.h"
#include "server/publish/panel_page.h"
#include "server/sources/relay_cadence.h"

#include <optional>
#include <string>
#include <vector>

namespace server {

// Where new draws come from.
enum class DrawSourceKind {
    Generate, // made here on the schedule
    None,     // nowhere: the server serves what is stored (an archive; lottery-server import adds)
    Relay,    // an upstream feed of the results-feed JSON form
};

struct DrawSource {
    DrawSourceKind kind = DrawSourceKind::Generate;
    std::vector<std::string> urls; // Relay: the upstream feeds, in the order given
    int agree = 1;                 // Relay: sources that must give the same result (--agree)
    bool acceptGenerated = false;  // Relay: made-up draws come in too (--accept-generated)
};

struct LaunchOptions {
    std::string listenHost = "127.0.0.1";
    int listenPort = 19200;
    std::string deployPath; // default: net::programDeployPath
    std::string databasePath = "lottery.db";
    int intervalSeconds = 0; // 0: the lottery's daily schedule; only for the Generate source
    DrawSource source;
    int64_t lateAfterSeconds = 300; // a due draw missing this long is warned of
    RelayTiming relayTiming;        // the relay's cadence; other than the default only for tests
    StoreOptions store; // the store's wait for another process; other than the default only for tests
    int tickMs = 500;   // the server's tick (Lottery::tick); other than the default only for tests
    int panelPollMs = kPanelPollMs; // how often the panel page asks; other than the default only for tests
    std::string releaseVersion;     // with releaseFile: what "init" announces
    std::string releaseFile;
    std::string releaseSignature; // the operator's signature file of the release; optional
    std::string publicUrl;        // base of the announced addresses; default http://host:port
    // Where GET /metrics is served, on a listener of its own; empty host: not served.
    std::string metricsHost;
    int metricsPort = 0;
    bool testControl = false; // the /control routes
    Faults faults;
    bool showHelp = false;
    bool showVersion = false;
};

// What the reading keeps besides the options: what the checks of the choices made together need.
struct LaunchReading {
    LaunchOptions options;
    int sourceKindsGiven = 0; // --source generate or none
    std::optional<int> agree; // --agree, when given
    bool relayTimingGiven = false;
    std::vector<std::string> testOnlyGiven; // the test-only options given that need --test-control
};

// The table of options, each read into `reading`.
cli::CommandLine launchCommandLine(LaunchReading& reading);

// Reads the arguments after the program name. `executableDir` gives the default deploy file.
base::Result<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& arguments,
                                               const std::string& executableDir);

std::string usageText();
std::string versionText();

// The base address for announcements when no --public-url is given: http://host:port, with an IPv6
// host in brackets.
std::string defaultPublicUrl(const std::string& host, int port);

// A wildcard address (0.0.0.0, ::) does not tell clients where to connect.
bool isWildcardHost(const std::string& host);

} // namespace server
