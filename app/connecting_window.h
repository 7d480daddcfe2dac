#pragma once
// The small borderless notice shown while start-up talks to the server: a loading picture and a message,
// at its design position (50, 50) on the screen.
// A close request from the user (Alt+F4, the window manager) ends the whole program.

#include <QWidget>
#include <functional>

class QLabel;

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

    // What a close request does; by default it ends the process with exit code 0 at once.
    void setCloseRequestHandler(std::function<void()> handler) { onCloseRequest_ = std::move(handler); }

    LoadingPicture* picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LoadingPicture* picture_ = nullptr;
    QLabel* message_ = nullptr;
    std::function<void()> onCloseRequest_;
};

// Ends the process at once (with exit code 0 unless told): nothing is left to save, since settings are
// written when they change.
[[noreturn]] void endProcessNow(int exitCode = 0);

} // namespace app
