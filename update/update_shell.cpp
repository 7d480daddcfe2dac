/*
 * Connects the update check's services to Qt. qtUpdateShell fills a table of function objects; the
 * message boxes pass their texts through forDisplay, and program arguments are converted from
 * UTF-8 one by one. The constants stay empty for the caller to set, and closing the notice does
 * nothing until it is replaced.
 */
#include "update/update_shell.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace update {
namespace {
const QString kCaption = QStringLiteral("信息：");

// Message texts keep the system's line ends; a Qt label breaks lines at "\n" alone.
QString forDisplay(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

UpdateShell qtUpdateShell() {
    UpdateShell shell;
    shell.closeConnectingNotice = [] {};
    shell.processPendingEvents = [] { QCoreApplication::processEvents(); };
    shell.askOkCancel = [](const std::string& caption, const std::string& text) {
        // Closing the box or pressing Escape counts as Cancel, so only a real OK gives true.
        return QMessageBox::information(nullptr, QString::fromStdString(caption), forDisplay(text),
                                        QMessageBox::Ok | QMessageBox::Cancel,
                                        QMessageBox::Ok) == QMessageBox::Ok;
    };
    shell.showMessage = [](const std::string& text) {
        QMessageBox::information(nullptr, kCaption, forDisplay(text), QMessageBox::Ok);
    };
    shell.startDetached = [](const std::string& program, const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& argument : arguments) {
            list << QString::fromStdString(argument);
        }
        return QProcess::startDetached(QString::fromStdString(program), list);
    };
    shell.endProcess = [](int exitCode) {
        // std::_Exit runs no destructors or exit handlers and need not flush stdio, so buffered
        // output would be lost without this.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    };
    return shell;
}

} // namespace update
