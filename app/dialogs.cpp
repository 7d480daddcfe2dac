/*
 * Provides three ways to deliver messages and questions: real message boxes, a transcript file and
 * a scripted list. The real boxes share ask, which blocks until the user closes the box and
 * returns the button.
 */
#include "app/dialogs.h"

#include <QMessageBox>
#include <fstream>

namespace app {
namespace {

QMessageBox::StandardButton ask(QMessageBox::Icon icon, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
    // The system's texts break lines with CR LF; a Qt label breaks them at LF alone.
    const QString shown = QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, QString::fromUtf8(kMessageCaption), shown, buttons);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void MessageBoxDialogs::showMessage(const std::string& text) {
    ask(QMessageBox::NoIcon, text, QMessageBox::Ok);
}

bool MessageBoxDialogs::askOkCancel(const std::string& text) {
    // Closing the box with Escape counts as Cancel, so it gives false.
    return ask(QMessageBox::NoIcon, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TranscriptDialogs::showMessage(const std::string& text) {
    // The temporary stream closes at the end of the statement, so each entry is written out before
    // the call returns.
    std::ofstream(path_, std::ios::app | std::ios::binary) << text << '\n';
}

bool TranscriptDialogs::askOkCancel(const std::string& text) {
    showMessage(text);
    return true;
}

bool ScriptedDialogs::askOkCancel(const std::string& text) {
    questions_.push_back(text);
    if (answers_.empty()) {
        return true;
    }
    // Answers are used up in the order they were set.
    const bool ok = answers_.front();
    answers_.pop_front();
    return ok;
}

} // namespace app
