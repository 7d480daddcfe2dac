#include "app/web_engine_setup.h"

#include <QQuickWindow>
#include <algorithm>

namespace app {
namespace {

constexpr const char* kEngineArgumentsMark = "--webEngineArgs";
// Read by the X11 platform while the application object is made: "none" offers no OpenGL, so nothing
// (the engine's shared context included) loads a driver.
constexpr const char* kXcbGlIntegration = "QT_XCB_GL_INTEGRATION";

} // namespace

const std::vector<std::string>& WebEngineSetup::engineSwitches() {
    static const std::vector<std::string> switches = {
        // The GPU and network services run inside the client; nothing else needs the unsandboxed zygote.
        "--no-unsandboxed-zygote",
        // The panel's page changes its tables a few times a minute, and each change leaves the old
        // layout to the garbage collector; by default the script engine lets that grow to hundreds of
        // megabytes before it collects, sized for pages that run heavy scripts. The panel's script is
        // small: collecting early keeps the renderer near its size at start.
        "--js-flags=--optimize-for-size",
    };
    return switches;
}

const std::vector<std::string>& WebEngineSetup::quietSwitches() {
    // Chromium's levels: 0 info, 1 warning, 2 error, 3 fatal. The panel's page is the server's, and
    // nothing the engine logs about it is for the user to act on.
    static const std::vector<std::string> switches = {"--log-level=3"};
    return switches;
}

std::vector<std::string> WebEngineSetup::withEngineSwitches(std::vector<std::string> arguments, bool quiet) {
    std::vector<std::string> switches = engineSwitches();
    if (quiet) {
        switches.insert(switches.end(), quietSwitches().begin(), quietSwitches().end());
    }
    auto mark = std::find(arguments.begin(), arguments.end(), kEngineArgumentsMark);
    if (mark == arguments.end()) {
        arguments.emplace_back(kEngineArgumentsMark);
        arguments.insert(arguments.end(), switches.begin(), switches.end());
    } else {
        arguments.insert(mark + 1, switches.begin(), switches.end());
    }
    return arguments;
}

WebEngineSetup::WebEngineSetup(int argc, char** argv, bool verbose)
    : arguments_(withEngineSwitches(std::vector<std::string>(argv, argv + argc), !verbose)) {
    // The engine reads the scene graph's choice: software drawing turns its GPU use off as well.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsSet(kXcbGlIntegration)) {
        userGlIntegration_ = qgetenv(kXcbGlIntegration);
    }
    qputenv(kXcbGlIntegration, "none");

    for (auto& argument : arguments_) {
        argv_.push_back(argument.data());
    }
    argc_ = static_cast<int>(argv_.size());
    argv_.push_back(nullptr);
}

WebEngineSetup::~WebEngineSetup() {
    restoreEnvironment();
}

void WebEngineSetup::applicationCreated() {
    restoreEnvironment();
}

void WebEngineSetup::restoreEnvironment() {
    if (environmentRestored_) {
        return;
    }
    environmentRestored_ = true;
    if (userGlIntegration_) {
        qputenv(kXcbGlIntegration, *userGlIntegration_);
    } else {
        qunsetenv(kXcbGlIntegration);
    }
}

} // namespace app
