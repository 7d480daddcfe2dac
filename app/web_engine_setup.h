#pragma once
// The web engine behind the main window's panel, set up around the making of the application object.
// The panel shows one small page of the lottery server that changes a few times a minute, so the engine
// is kept lean, in every process it runs:
// - it draws in software, and no OpenGL driver is loaded: a software driver alone maps and touches tens
//   of megabytes in the client and compiles shaders for every frame, for a page that needs none of it;
// - the engine starts no helper that the panel never uses (its second, unsandboxed zygote: the engine
//   runs its GPU and network services inside the client);
// - the page's script engine favours size over speed, collecting garbage early (the panel's script is
//   small; what it leaves behind is old layout, which otherwise piles up between collections);
// - its own log (Chromium's, written straight to the terminal) keeps to fatal errors unless the user
//   asks for everything (SSC_VERBOSE=1, app/terminal_messages.h).
//
// Chromium's switches reach the engine after --webEngineArgs on the application's command line rather
// than through QTWEBENGINE_CHROMIUM_FLAGS, so that programs the client starts (the browser, the updater)
// do not inherit them. A QTWEBENGINE_CHROMIUM_FLAGS of the user's replaces them, as the engine does with
// every argument then.
//
//     app::WebEngineSetup webEngine(argc, argv, app::verboseTerminal());
//     QApplication application(webEngine.argc(), webEngine.argv());
//     webEngine.applicationCreated();

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

namespace app {

class WebEngineSetup {
public:
    // Before the application object: software drawing, and the process's arguments with the engine's
    // switches (and, unless verbose, the quiet ones).
    WebEngineSetup(int argc, char** argv, bool verbose = false);
    ~WebEngineSetup();
    WebEngineSetup(const WebEngineSetup&) = delete;
    WebEngineSetup& operator=(const WebEngineSetup&) = delete;

    // The arguments for the application object; they live as long as this object.
    int& argc() { return argc_; }
    char** argv() { return argv_.data(); }

    // Once the application object exists: what the platform was told only for its making is taken back,
    // so that programs the client starts find the environment as it was.
    void applicationCreated();

    // The switches the engine is always given, and those that keep its log to fatal errors.
    static const std::vector<std::string>& engineSwitches();
    static const std::vector<std::string>& quietSwitches();

    // `arguments` (argv[0] first) with the engine's switches (then the quiet ones, when asked): after a
    // --webEngineArgs already there, so that switches given by hand come later and win, or else at the
    // end after one.
    static std::vector<std::string> withEngineSwitches(std::vector<std::string> arguments,
                                                       bool quiet = false);

private:
    void restoreEnvironment();

    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
    int argc_ = 0;
    std::optional<QByteArray> userGlIntegration_; // the user's own value, put back after the making
    bool environmentRestored_ = false;
};

} // namespace app
