#pragma once
// The updater's one window: it asks for the new executable's length, downloads it in the background
// while showing progress, speed, elapsed and remaining time, lets the user pause, limit the speed, hide
// to the notification area or cancel, and at the end puts the checked file in place of the client and
// starts it. Closing the window ends the program (signal ended).

#include "updater/downloader.h"
#include "updater/updater_arguments.h"

#include <QPoint>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace updater {

class UpdaterPrompts;
class ProgressBarPicture;

class UpdaterWindow : public QWidget {
    Q_OBJECT

public:
    UpdaterWindow(UpdaterArguments arguments, const std::string& runDir, UpdaterPrompts& prompts);
    ~UpdaterWindow() override;

    // The creation steps: removes the old temporary file and asks for the length. False (after its
    // message) when the program must end instead.
    bool prepare();

    const UpdaterPaths& paths() const { return paths_; }
    int64_t totalBytes() const { return totalBytes_; }
    const Downloader& downloader() const { return downloader_; }

    // A click on the notification-area icon; only the left button's click shows the window again.
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);

signals:
    void ended();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void beginTransfer();
    void progressTick();
    void counterTick();
    void togglePause();
    void applySpeedLimit();
    void complete();
    bool installDownload();
    void showFinalProgress(int64_t bytes);
    bool handleDrag(QMouseEvent* event);

    UpdaterArguments arguments_;
    UpdaterPaths paths_;
    UpdaterPrompts& prompts_;
    Downloader downloader_;
    DownloadParams downloadParams_;
    ResumeState resumeState_;
    int64_t totalBytes_ = 0;
    std::string totalText_;
    int64_t elapsedSeconds_ = 0;
    bool paused_ = false;
    bool dragging_ = false;
    bool firstShown_ = false;
    bool completing_ = false;
    bool closing_ = false;
    QPoint lastCursor_;

    QLabel* header_ = nullptr;            // 标签1
    QLabel* status_ = nullptr;            // 透明标签10
    QLabel* current_ = nullptr;           // 透明标签8
    QLabel* next_ = nullptr;              // 透明标签9
    ProgressBarPicture* bar_ = nullptr;   // 图片框1
    QLabel* percent_ = nullptr;           // 透明标签11
    QLabel* speed_ = nullptr;             // 透明标签12
    QLabel* received_ = nullptr;          // 标签3
    QLabel* elapsed_ = nullptr;           // 透明标签4
    QLabel* remaining_ = nullptr;         // 透明标签3
    QLineEdit* limitEdit_ = nullptr;      // 编辑框1
    QPushButton* applyLimit_ = nullptr;   // 按钮3
    QLabel* footer_ = nullptr;            // 标签2
    QPushButton* pauseButton_ = nullptr;  // 按钮4
    QPushButton* hideButton_ = nullptr;   // 按钮1
    QPushButton* cancelButton_ = nullptr; // 按钮2
    QTimer* progressTimer_ = nullptr;     // 时钟1
    QTimer* counterTimer_ = nullptr;      // 时钟2
    std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace updater
