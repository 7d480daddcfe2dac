#include "app/update_hook.h"

#include "update/update_check.h"

namespace app {

bool checkForUpdateAtStartup(const AppState& state, const draws::InitInfo& init, Dialogs& dialogs,
                             ConnectingNotice& notice) {
    update::UpdateShell shell = update::qtUpdateShell();
    shell.appName = state.constants.appName;
    shell.appVersion = state.constants.appVersion;
    shell.exeFileName = state.constants.exeBaseName;
    shell.updaterPath = state.updaterPath;
    shell.closeConnectingNotice = [&notice] { notice.close(); };
    shell.askOkCancel = [&dialogs](const std::string&, const std::string& text) {
        return dialogs.askOkCancel(text);
    };
    shell.showMessage = [&dialogs](const std::string& text) { dialogs.showMessage(text); };
    return update::checkForUpdate(shell, init.version, init.proupurl, init.prosha256);
}

} // namespace app
