/*
 * Shows the prompts as modal Qt boxes, so each call returns only once the user has answered.
 */
#include "updater/updater_prompts.h"

#include <QMessageBox>

namespace updater {
namespace {
const QString kCaption = QStringLiteral("信息：");
}

void MessageBoxPrompts::showMessage(const std::string& text) {
    QMessageBox::information(nullptr, kCaption, QString::fromStdString(text), QMessageBox::Ok);
}

// Retry is the default button, so Enter retries; closing the box counts as Cancel.
bool MessageBoxPrompts::askRetry(const std::string& text) {
    return QMessageBox::warning(nullptr, kCaption, QString::fromStdString(text),
                                QMessageBox::Retry | QMessageBox::Cancel,
                                QMessageBox::Retry) == QMessageBox::Retry;
}

} // namespace updater
