/*
 * Converts the UTF-8 strings to Qt's and passes each argument as its own list entry, so spaces
 * need no quoting.
 */
#include "ui/detached_process.h"

#include <QProcess>
#include <QStringList>

namespace ui {

bool startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    return QProcess::startDetached(QString::fromStdString(program), list);
}

} // namespace ui
