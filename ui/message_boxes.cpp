#include "ui/message_boxes.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QMessageBox>
#include <memory>
#include <utility>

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
    case Buttons::RetryQuit:
        // Close has the rejecting role: Escape and the window's close button answer 退出.
        return QMessageBox::Retry | QMessageBox::Close;
    }
    return QMessageBox::Ok;
}

// The buttons speak the program's language whatever the desktop's, and whether or not Qt's own
// translations are installed (the prompt says 点击确定立即更新, so a button must say 确定).
void nameButtons(QMessageBox& box) {
    static const std::pair<QMessageBox::StandardButton, const char*> kNames[] = {
        {QMessageBox::Ok, kOkButtonText},
        {QMessageBox::Cancel, kCancelButtonText},
        {QMessageBox::Retry, kRetryButtonText},
        {QMessageBox::Close, kQuitButtonText},
    };
    for (const auto& [button, name] : kNames) {
        if (QAbstractButton* shown = box.button(button)) {
            shown->setText(QString::fromUtf8(name));
        }
    }
}

std::unique_ptr<QMessageBox> makeMessageBox(Buttons buttons, const std::string& text) {
    // The system's texts break lines with CR LF; a Qt label breaks them at LF alone.
    const QString shown = QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), shown,
                                             standardButtons(buttons));
    // Texts from servers and files are never read as markup.
    box->setTextFormat(Qt::PlainText);
    // A dialog with a title and a close button, and no minimise or maximise button whatever the platform
    // plugin would add by itself.
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    nameButtons(*box);
    return box;
}

} // namespace

bool MessageBoxDialogs::show(Buttons buttons, const std::string& text) {
    const auto answer = static_cast<QMessageBox::StandardButton>(makeMessageBox(buttons, text)->exec());
    return answer == QMessageBox::Ok || answer == QMessageBox::Retry;
}

std::unique_ptr<Dialogs> programDialogs() {
    if (const QByteArray file = qgetenv(kDialogTranscriptVariable); !file.isEmpty()) {
        return std::make_unique<TranscriptDialogs>(file.toStdString());
    }
    return std::make_unique<MessageBoxDialogs>();
}

} // namespace ui
