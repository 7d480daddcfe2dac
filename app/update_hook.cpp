/*
 * Leaves the update decision to update::checkForUpdate: the client's state and the server's reply
 * are put into its records, a local host lends it the notice, the event loop and the process
 * calls, and its answer goes back to the caller unchanged.
 */
#include "app/update_hook.h"

#include "app/connecting_window.h"
#include "signing/embedded_key.h"
#include "ui/detached_process.h"
#include "update/update_check.h"

#include <QCoreApplication>

namespace app {
namespace {

// The shell's services for the update check.
class ShellUpdateHost final : public update::UpdateHost {
public:
    explicit ShellUpdateHost(ConnectingNotice& notice) : notice_(notice) {}

    void closeConnectingNotice() override { notice_.close(); }
    // Runs whatever is queued, so the client's timers and slots can fire in the middle of the
    // check.
    void processPendingEvents() override { QCoreApplication::processEvents(); }
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override {
        return ui::startDetached(program, arguments);
    }
    void endProcess(int exitCode) override { endProcessNow(exitCode); }

private:
    ConnectingNotice& notice_;
};

} // namespace

bool checkForUpdateAtStartup(const AppState& state, const draws::InitInfo& init, ui::Dialogs& dialogs,
                             ConnectingNotice& notice) {
    // Filled by position: the order must follow the fields of ClientFiles, as the four release
    // values below must follow theirs.
    const update::ClientFiles client{state.constants.appName,
                                     state.constants.appVersion,
                                     state.constants.exeBaseName,
                                     state.updaterPath,
                                     std::string(signing::embeddedPublicKeyPem()),
                                     state.installedByPackage};
    ShellUpdateHost host(notice);
    return update::checkForUpdate(client, {init.version, init.proupurl, init.prosha256, init.prosignature},
                                  host, dialogs);
}

} // namespace app
