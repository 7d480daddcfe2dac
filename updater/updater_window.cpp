#include "updater/updater_window.h"

#include "text/number.h"
#include "ui/detached_process.h"
#include "ui/placement.h"
#include "updater/drawn_widgets.h"
#include "updater/progress_texts.h"

#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace updater {
namespace {

constexpr int kWindowWidth = 368;
constexpr int kWindowHeight = 179;
constexpr int kDesignLeft = 50;
constexpr int kDesignTop = 50;
constexpr int kBarLeft = 56;
constexpr int kBarTop = 67;
constexpr int kBarHeight = 16;
// About 28 refreshes a second, so the received amount seems to run smoothly between the slower
// progress ticks.
constexpr int kCounterTickMs = 35;
constexpr int64_t kSpeedLimitUnitBytes = 1024;
// The speed limit takes digits only, ASCII or full-width (a Chinese input method types those); the text
// is read by the common text-to-integer rule, which narrows them.
const char* const kSpeedLimitPattern = "[0-9０-９]{0,7}";

const QString kPausedSpeed = QStringLiteral("下载速度：0 KB");
const QString kPauseCaption = QStringLiteral("暂停下载");
const QString kResumeCaption = QStringLiteral("继续下载");

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

using ui::place;

QLabel* transparentLabel(QWidget* parent, const char* name, const char* text, const QRect& geometry) {
    auto* label = place(new QLabel(QString::fromUtf8(text), parent), name, geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const char* text, const QRect& geometry) {
    auto* result = place(new QPushButton(QString::fromUtf8(text), parent), name, geometry);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

// Handed to the job as its ProgramStarter; the new client is started without arguments.
bool startProgram(const std::string& path) {
    return ui::startDetached(path, {});
}

const char* kStyle = R"(
QLabel { color: #23364f; font-size: 12px; }
QLabel#标签3 { color: #1f529c; font-size: 11px; }
QLabel#透明标签10 { font-size: 11px; }
QLineEdit { border: 1px solid #9fb5cf; border-radius: 2px; background: white; padding: 0 3px; font-size: 12px; }
QPushButton { border: 1px solid #2a63b3; border-radius: 3px; color: white; font-size: 12px;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4d8ee0, stop:1 #2a63b3); }
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #64a0ec, stop:1 #3572c4); }
QPushButton:pressed { background: #24569c; }
QPushButton:disabled { border-color: #a9b8ca; color: #eef2f7; background: #b8c6d8; }
)";

} // namespace

UpdaterWindow::UpdaterWindow(UpdaterArguments arguments, const std::string& runDir, ui::Dialogs& dialogs,
                             std::string publicKeyPem, WindowOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      job_(std::move(arguments), runDir, dialogs, startProgram, std::move(publicKeyPem), options.job),
      progressTickMs_(options.progressTickMs) {
    setWindowTitle(QStringLiteral("软件更新"));
    setWindowIcon(updaterIcon());
    setGeometry(kDesignLeft, kDesignTop, kWindowWidth, kWindowHeight);
    setFixedSize(kWindowWidth, kWindowHeight);
    new ui::ScreenFit(*this, size(), pos()); // opens inside the screen's work area (ui/placement.h)
    setMouseTracking(true);
    setStyleSheet(QString::fromUtf8(kStyle));
    buildControls();
    progressTimer_ = new QTimer(this);
    counterTimer_ = new QTimer(this);
    startTimer_ = new QTimer(this);
    progressTimer_->setObjectName(QStringLiteral("时钟1"));
    counterTimer_->setObjectName(QStringLiteral("时钟2"));
    startTimer_->setObjectName(QStringLiteral("startDelay"));
    startTimer_->setSingleShot(true);
    startTimer_->setInterval(options.startDelayMs);
    connect(progressTimer_, &QTimer::timeout, this, &UpdaterWindow::progressTick);
    connect(counterTimer_, &QTimer::timeout, this, &UpdaterWindow::counterTick);
    connect(startTimer_, &QTimer::timeout, this, &UpdaterWindow::beginTransfer);
}

// The style sheet selects some controls by the names given here (标签3 and 透明标签10), so a renamed
// control needs its selector in kStyle changed too.
void UpdaterWindow::buildControls() {
    header_ = place(new BandLabel(BandLabel::Kind::Header, QStringLiteral("发现新版本"), this), "标签1",
                    {0, 0, kWindowWidth, 32});
    status_ = transparentLabel(this, "透明标签10", "", {8, 32, 352, 15});
    current_ = transparentLabel(this, "透明标签8", "当前版本：", {48, 43, 120, 24});
    next_ = transparentLabel(this, "透明标签9", "更新版本：", {184, 43, 120, 24});
    transparentLabel(this, "透明标签7", "进度：", {16, 67, 40, 16});
    bar_ = place(new ProgressBarPicture(this), "图片框1", {kBarLeft, kBarTop, kFullBarWidthPx, kBarHeight});
    percent_ = transparentLabel(this, "透明标签11", "100%", {312, 67, 40, 16});
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speed_ = transparentLabel(this, "透明标签12", "下载速度：", {16, 86, 131, 16});
    received_ =
        place(new QLabel(QStringLiteral("正在下载：00.000M/00.000M"), this), "标签3", {160, 88, 187, 12});
    received_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    elapsed_ = transparentLabel(this, "透明标签4", "已用时间：", {16, 105, 160, 20});
    remaining_ = transparentLabel(this, "透明标签3", "剩余时间：", {184, 105, 168, 20});
    transparentLabel(this, "透明标签1", "速度限制：", {16, 125, 64, 20});
    limitEdit_ = place(new QLineEdit(this), "编辑框1", {88, 125, 88, 20});
    // The edit is the validator's parent and deletes it.
    limitEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromUtf8(kSpeedLimitPattern)), limitEdit_));
    transparentLabel(this, "透明标签2", "kb/s (为0不做限制)", {177, 125, 122, 20});
    applyLimit_ = button(this, "按钮3", "确定", {301, 125, 48, 20});
    // Built before the three buttons that lie on it (y 152 to 176, inside the band's 148 to 179):
    // later siblings stack on top, so a footer created after them would cover them.
    footer_ =
        place(new BandLabel(BandLabel::Kind::Footer, QString(), this), "标签2", {0, 148, kWindowWidth, 31});
    pauseButton_ = button(this, "按钮4", "暂停下载", {16, 152, 72, 24});
    hideButton_ = button(this, "按钮1", "缩小至托盘", {192, 152, 72, 24});
    cancelButton_ = button(this, "按钮2", "取消更新", {280, 152, 72, 24});

    // The bands are child widgets lying over the window; the filter hands their mouse events to
    // handleDrag, so that they can be used to drag it.
    header_->installEventFilter(this);
    footer_->installEventFilter(this);
    pauseButton_->setEnabled(false); // until the transfer begins
    // Without a notification area a hidden window could never come back.
    hideButton_->setEnabled(QSystemTrayIcon::isSystemTrayAvailable());

    connect(pauseButton_, &QPushButton::clicked, this, &UpdaterWindow::togglePause);
    connect(applyLimit_, &QPushButton::clicked, this, &UpdaterWindow::applySpeedLimit);
    connect(limitEdit_, &QLineEdit::returnPressed, this, &UpdaterWindow::applySpeedLimit);
    connect(hideButton_, &QPushButton::clicked, this, &QWidget::hide);
    // Cancelling is just closing: closeEvent does the stopping, as it does for every other way
    // out.
    connect(cancelButton_, &QPushButton::clicked, this, &QWidget::close);
}

// The texts are filled in only after the job has accepted the arguments, and the total only once
// the length is known. On false the tray icon has not been created and the window is left as
// built.
bool UpdaterWindow::prepare() {
    if (!job_.prepare()) {
        return false;
    }
    const UpdaterArguments& arguments = job_.arguments();
    setWindowTitle(qt("软件更新 " + arguments.appName));
    status_->setText(
        qt(arguments.appName + "已更新至" + arguments.newVersion + "版，正在为您升级至最新版本..."));
    current_->setText(qt("当前版本：" + arguments.currentVersion));
    next_->setText(qt("更新版本：" + arguments.newVersion));
    lastCursor_ = QCursor::pos();
    // Formatted once, since the length is fixed by now; counterTick reuses it at every refresh.
    totalText_ = totalText(totalMegabytes(job_.totalBytes()));
    // Where there is no notification area tray_ stays null, which is why later uses test it first.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>(updaterIcon());
        tray_->setToolTip(QStringLiteral("软件更新器工作中.."));
        connect(tray_.get(), &QSystemTrayIcon::activated, this, &UpdaterWindow::onTrayActivated);
        tray_->show();
    }
    return true;
}

void UpdaterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the window again from the tray comes here too. The phase test keeps a begun transfer
    // from being started twice, and the timer test keeps a hide and show within the delay from
    // restarting the wait.
    if (job_.phase() == JobPhase::Ready && !startTimer_->isActive()) {
        startTimer_->start();
    }
}

void UpdaterWindow::beginTransfer() {
    if (job_.phase() != JobPhase::Ready) {
        return; // cancelled before the transfer began
    }
    if (!job_.begin()) {
        close();
        return;
    }
    elapsedSeconds_ = 0;
    pauseButton_->setEnabled(true);
    progressTimer_->start(progressTickMs_);
    counterTimer_->start(kCounterTickMs);
    progressTick();
}

void UpdaterWindow::counterTick() {
    const int64_t received = job_.downloader().receivedBytes();
    // Until the first byte arrives the placeholder text set in buildControls stays.
    if (received > 0) {
        received_->setText(qt(receivedText(received, totalText_)));
    }
}

void UpdaterWindow::progressTick() {
    // Asked before any figures are drawn: a finished or failed transfer goes to complete(), which
    // closes the window.
    if (job_.transferOver()) {
        complete();
        return;
    }
    Downloader& downloader = job_.downloader();
    const ProgressFigures figures =
        progressFigures(downloader.receivedBytes(), downloader.takeRecentBytes(), job_.totalBytes());
    percent_->setText(qt(figures.percentText));
    bar_->resize(figures.barWidthPx, kBarHeight);
    // Counts ticks, not clock time, and the timer is stopped during a pause: ten ticks, a minute's
    // pause and five more ticks give 15.
    ++elapsedSeconds_;
    speed_->setText(qt(figures.speedText));
    elapsed_->setText(qt(elapsedText(elapsedSeconds_)));
    remaining_->setText(qt(figures.remainingText));
}

void UpdaterWindow::togglePause() {
    if (job_.phase() == JobPhase::Downloading) {
        job_.pause();
        if (job_.transferOver()) {
            complete(); // it ended before the click: there is nothing left to pause
            return;
        }
        progressTimer_->stop();
        speed_->setText(kPausedSpeed);
        pauseButton_->setText(kResumeCaption);
    } else if (job_.phase() == JobPhase::Paused) {
        job_.resume();
        progressTimer_->start(progressTickMs_);
        pauseButton_->setText(kPauseCaption);
    }
}

void UpdaterWindow::applySpeedLimit() {
    // A negative number becomes 0, which the label beside the field describes as no limit. An
    // entry of 100 gives 102400 bytes per second; the longest entry, 9999999, gives 10239998976,
    // which needs 64 bits.
    const int64_t units = std::max<int64_t>(0, text::textToInt(limitEdit_->text().toStdString()));
    job_.setSpeedLimit(units * kSpeedLimitUnitBytes);
}

void UpdaterWindow::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) {
        return;
    }
    // Showing alone may leave the window behind others, so it is also raised and given the focus.
    showNormal();
    raise();
    activateWindow();
}

// Reached from progressTick or togglePause, in both cases after transferOver() was true, as
// collectDownload requires.
void UpdaterWindow::complete() {
    // Stopped first, because the job may now put up boxes, and ticks during an open box would go
    // on counting seconds.
    progressTimer_->stop();
    if (tray_) {
        tray_->hide();
    }
    // Without a value the transfer failed, and the job has already reported it and ended; there is
    // nothing to install.
    if (const std::optional<int64_t> downloadedBytes = job_.collectDownload()) {
        showFinalProgress(*downloadedBytes);
        job_.install();
    }
    close();
}

// Brings the display up to the collected size, as the last tick may be nearly a second old. Zero
// is passed for the recent bytes because the speed text is not used here; speed and times keep
// their last values.
void UpdaterWindow::showFinalProgress(int64_t bytes) {
    const ProgressFigures figures = progressFigures(bytes, 0, job_.totalBytes());
    percent_->setText(qt(figures.percentText));
    bar_->resize(figures.barWidthPx, kBarHeight);
    received_->setText(qt(receivedText(bytes, totalText_)));
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    // Stops a transfer that is still running; its partly written file stays for the next run to delete.
    job_.cancel();
    // A close during the start delay must not leave the start pending.
    startTimer_->stop();
    progressTimer_->stop();
    counterTimer_->stop();
    if (tray_) {
        tray_->hide();
    }
    event->accept();
    // Emitted last, when the job is cancelled and the timers are stopped, since a receiver may end
    // the program.
    emit ended();
}

void UpdaterWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0xfb, 0xfd, 0xff));
    background.setColorAt(1, QColor(0xe8, 0xef, 0xf8));
    painter.fillRect(rect(), background);
    // The track behind the progress picture shows how far the bar will go.
    const QRect track(kBarLeft, kBarTop, kFullBarWidthPx, kBarHeight);
    painter.fillRect(track, QColor(0xdd, 0xe5, 0xef));
    painter.setPen(QColor(0xa9, 0xba, 0xcf));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is shrunk by one to keep the frame inside.
    painter.drawRect(track.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x1f, 0x52, 0x9c));
    // The window has no system frame, so it draws its own border.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Dragging: the background and the two bands move the window.
bool UpdaterWindow::handleDrag(QMouseEvent* event) {
    // Global coordinates, because the window moves under the cursor and positions relative to it
    // would shift with each move.
    const QPoint cursor = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton) {
            return false;
        }
        dragging_ = true;
        lastCursor_ = cursor;
        return true;
    case QEvent::MouseMove:
        if (dragging_) {
            // Moves by the step since the last event: with the window at (50, 50), a cursor going
            // from (100, 60) to (110, 65) puts it at (60, 55).
            move(pos() + (cursor - lastCursor_));
        }
        // Updated after the move, so that the next step is measured from here and no distance is
        // counted twice.
        lastCursor_ = cursor;
        return true;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton) {
            dragging_ = false;
        }
        return true;
    default:
        return false;
    }
}

void UpdaterWindow::mousePressEvent(QMouseEvent* event) {
    handleDrag(event);
}
void UpdaterWindow::mouseMoveEvent(QMouseEvent* event) {
    handleDrag(event);
}
void UpdaterWindow::mouseReleaseEvent(QMouseEvent* event) {
    handleDrag(event);
}

bool UpdaterWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool band = watched == header_ || watched == footer_;
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                       event->type() == QEvent::MouseButtonRelease;
    if (band && mouse) {
        // The cast is valid because the three event types tested above are delivered as
        // QMouseEvent. A true result keeps the event from the band; a press of another button
        // returns false and goes on to it.
        return handleDrag(static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace updater
