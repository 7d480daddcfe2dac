#pragma once
// The small borderless notice shown while start-up talks to the server: a loading picture and a message,
// at its design position (50, 50) on the screen where that lies in the work area (else centred), drawn
// smaller in proportion where the work area cannot hold its design size (ui/placement.h).
// A close request from the user (Alt+F4, the window manager) ends the whole program.

#include "ui/scaled_layout.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace ui {
class ScreenFit;
}

namespace app {

class LoadingPicture;

class ConnectingWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 184;

    explicit ConnectingWindow(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

    // Fits the window to its screen and puts it where it opens; call before showing it.
    void openOnScreen();
    double scale() const { return layout_.scale(); }
    void setScale(double scale);

    // What a close request does; by default it ends the process with exit code 0 at once.
    void setCloseRequestHandler(std::function<void()> handler) { onCloseRequest_ = std::move(handler); }

    LoadingPicture* picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ui::ScaledLayout layout_;
    ui::ScreenFit* screenFit_ = nullptr;
    LoadingPicture* picture_ = nullptr;
    QLabel* message_ = nullptr;
    std::function<void()> onCloseRequest_;
};

// Ends the process at once (with exit code 0 unless told): nothing is left to save, since settings are
// written when they change.
[[noreturn]] void endProcessNow(int exitCode = 0);

} // namespace app
