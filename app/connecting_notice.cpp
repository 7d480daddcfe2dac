/*
 * Owns the single connecting window through a QPointer, which also serves as the flag for whether
 * one is open.
 */
#include "app/connecting_notice.h"

#include "app/connecting_window.h"

#include <QCoreApplication>

namespace app {

ConnectingNotice::~ConnectingNotice() {
    close();
}

bool ConnectingNotice::show(const std::string& message) {
    if (window_) {
        return false;
    }
    window_ = new ConnectingWindow();
    if (closeRequestHandler_) {
        window_->setCloseRequestHandler(closeRequestHandler_);
    }
    window_->setMessage(QString::fromStdString(message));
    window_->openOnScreen();
    window_->show();
    // Paints the window now, without waiting for the caller to return to an event loop.
    QCoreApplication::processEvents();
    return true;
}

ConnectingWindow* ConnectingNotice::window() const {
    return window_.data();
}

bool ConnectingNotice::close() {
    if (!window_) {
        return false;
    }
    // Deleting the window clears the QPointer, so a second close returns false.
    delete window_.data();
    return true;
}

} // namespace app
