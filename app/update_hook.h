#pragma once
// The start-up update check over the client's own message boxes and connecting notice: when the server
// announces a newer version signed with the release key this build carries, the user is asked, and on
// OK the client hands over to the updater and ends; a release that fails the check is refused with a
// message and start-up goes on. A client installed by a package, or one that cannot write its own
// executable, only says that the new version comes through the system's package manager.

#include "app/app_state.h"
#include "app/connecting_notice.h"
#include "draws/server_api.h"
#include "ui/dialogs.h"

namespace app {

// True: start-up goes on (no update, or a refused one). False: the user declined and start-up ends. On OK the
// process ends inside.
bool checkForUpdateAtStartup(const AppState& state, const draws::InitInfo& init, ui::Dialogs& dialogs,
                             ConnectingNotice& notice);

} // namespace app
