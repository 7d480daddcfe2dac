// The updater program: started by the client with its name, both versions, the download address, the
// executable's file name and the new file's SHA-256; it replaces the client and starts the new one.

#include "ui/message_boxes.h"
#include "updater/updater_arguments.h"
#include "updater/updater_window.h"

#include <QApplication>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = updater::parseArguments(arguments);
    if (!parsed) {
        return 0; // started by hand or incompletely: nothing to do, nothing to say
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the window may be hidden in the notification area
    ui::MessageBoxDialogs dialogs;
    updater::UpdaterWindow window(*parsed, updater::ownDirectory(), dialogs);
    QObject::connect(&window, &updater::UpdaterWindow::ended, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    if (!window.prepare()) {
        return 0;
    }
    window.show();
    QApplication::exec();
    return 0;
}
