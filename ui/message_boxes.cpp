#include "ui/message_boxes.h"

#include <QMessageBox>
#include <memory>

namespace ui {
namespace {

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

std::unique_ptr<QMessageBox> makeMessageBox(Buttons buttons, const std::string& text) {
    // The system's texts break lines with CR LF; a Qt label breaks them at LF alone.
    const QString shown = QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), shown,
                                             standardButtons(buttons));
    // Texts from servers and files are never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

} // namespace

bool MessageBoxDialogs::show(Buttons buttons, const std::string& text) {
    const auto answer = static_cast<QMessageBox::StandardButton>(makeMessageBox(buttons, text)->exec());
    return answer == QMessageBox::Ok || answer == QMessageBox::Retry;
}

} // namespace ui
