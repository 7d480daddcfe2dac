// The updater program: started by the client with its name, both versions, the download address, the
// executable's file name, the new file's SHA-256 and the release's signature; it checks them, replaces
// the client and starts the new one.

#include "signing/embedded_key.h"
#include "ui/message_boxes.h"
#include "ui/qt_translations.h"
#include "updater/updater_arguments.h"
#include "updater/updater_window.h"

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = updater::parseArguments(arguments);
    if (!parsed) {
        return 0; // started by hand or incompletely: nothing to do, nothing to say
    }
    // Qt reads options such as -platform and -stylesheet from the command line it is given: it is given
    // the program's own name only, never the arguments the client handed over.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false); // the window may be hidden in the notification area
    ui::installQtChinese(application);
    const std::unique_ptr<ui::Dialogs> dialogs = ui::programDialogs();
    updater::UpdaterWindow window(*parsed, updater::ownDirectory(), *dialogs,
                                  std::string(signing::embeddedPublicKeyPem()),
                                  updater::windowOptionsFromEnvironment());
    QObject::connect(&window, &updater::UpdaterWindow::ended, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    if (!window.prepare()) {
        return 0;
    }
    window.show();
    QApplication::exec();
    return 0;
}
