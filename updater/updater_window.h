#pragma once
// The updater's one window. It shows the update job (update_job.h) while the new executable downloads
// in the background: progress, speed, elapsed and remaining time; it forwards the user's buttons (pause,
// speed limit, hide to the notification area, cancel) and, when the transfer is over, lets the job put
// the checked file in place of the client and start it. The transfer begins a start delay after the
// window first shows (the timer named "startDelay"), and every progress tick (时钟1) shows it and sees
// whether it is over. Closing the window ends the program (signal ended).

#include "ui/dialogs.h"
#include "updater/update_job.h"
#include "updater/window_options.h"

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

class ProgressBarPicture;

class UpdaterWindow : public QWidget {
    Q_OBJECT

public:
    // `publicKeyPem`: the release-signing key the updater carries (signing/embedded_key.h).
    UpdaterWindow(UpdaterArguments arguments, const std::string& runDir, ui::Dialogs& dialogs,
                  std::string publicKeyPem, WindowOptions options = {});

    // The creation steps: the job's preparation (the check of the arguments, old temporary file, length),
    // then the texts (plain text, as every label here) and the notification-area icon. False (after its
    // message) when the program must end instead.
    bool prepare();

    const UpdaterPaths& paths() const { return job_.paths(); }
    int64_t totalBytes() const { return job_.totalBytes(); }
    const Downloader& downloader() const { return job_.downloader(); }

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
    void showFinalProgress(int64_t bytes);
    bool handleDrag(QMouseEvent* event);

    UpdateJob job_;
    int progressTickMs_;
    std::string totalText_;
    int64_t elapsedSeconds_ = 0;
    bool dragging_ = false;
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
    QTimer* startTimer_ = nullptr;        // startDelay
    std::unique_ptr<QSystemTrayIcon> tray_;
};

} // namespace updater
