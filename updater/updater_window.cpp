#include "updater/updater_window.h"

#include "text/number.h"
#include "updater/client_replacement.h"
#include "updater/drawn_widgets.h"
#include "updater/progress_texts.h"
#include "updater/remote_length.h"
#include "updater/updater_prompts.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <filesystem>
#include <system_error>

namespace updater {
namespace {

constexpr int kWindowWidth = 368;
constexpr int kWindowHeight = 179;
constexpr int kDesignLeft = 50;
constexpr int kDesignTop = 50;
constexpr int kBarLeft = 56;
constexpr int kBarTop = 67;
constexpr int kBarHeight = 16;
// The transfer starts once the window has had time to appear.
constexpr int kStartDelayMs = 200;
constexpr int kProgressTickMs = 1000;
constexpr int kCounterTickMs = 35;
constexpr int64_t kSpeedLimitUnitBytes = 1024;

const std::string kTempLocked = "创建临时文件失败！文件可能被占用！请手动删除文件：";
const std::string kTempUnwritable = "创建临时文件失败！无法写入文件：";
const std::string kLengthUnknown = "更新失败!无法获取文件长度！";
const std::string kDownloadFailed = "更新失败!文件下载中断，请稍后重试。";
const std::string kDownloadDamaged = "更新失败!下载的文件已损坏，请稍后重试。";
const std::string kReplaceFailed = "替换原文件失败!文件可能被占用!请尝试解除文件占用并重试";
const std::string kStartFailed = "更新完成，但无法启动新版本，请手动启动：";
const QString kPausedSpeed = QStringLiteral("下载速度：0 KB");
const QString kPauseCaption = QStringLiteral("暂停下载");
const QString kResumeCaption = QStringLiteral("继续下载");

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

template <typename Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* transparentLabel(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                         int height) {
    auto* label = place(new QLabel(QString::fromUtf8(text), parent), name, left, top, width, height);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                    int height) {
    auto* result = place(new QPushButton(QString::fromUtf8(text), parent), name, left, top, width, height);
    result->setCursor(Qt::PointingHandCursor);
    return result;
}

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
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

UpdaterWindow::UpdaterWindow(UpdaterArguments arguments, const std::string& runDir, UpdaterPrompts& prompts)
    : QWidget(nullptr, Qt::FramelessWindowHint), arguments_(std::move(arguments)),
      paths_(updaterPaths(runDir, arguments_.exeFileName)), prompts_(prompts) {
    setWindowTitle(QStringLiteral("软件更新"));
    setWindowIcon(updaterIcon());
    setGeometry(kDesignLeft, kDesignTop, kWindowWidth, kWindowHeight);
    setFixedSize(kWindowWidth, kWindowHeight);
    setMouseTracking(true);
    setStyleSheet(QString::fromUtf8(kStyle));
    buildControls();
    progressTimer_ = new QTimer(this);
    counterTimer_ = new QTimer(this);
    progressTimer_->setObjectName(QStringLiteral("时钟1"));
    counterTimer_->setObjectName(QStringLiteral("时钟2"));
    connect(progressTimer_, &QTimer::timeout, this, &UpdaterWindow::progressTick);
    connect(counterTimer_, &QTimer::timeout, this, &UpdaterWindow::counterTick);
}

UpdaterWindow::~UpdaterWindow() {
    downloader_.release();
}

void UpdaterWindow::buildControls() {
    header_ = place(new BandLabel(BandLabel::Kind::Header, QStringLiteral("发现新版本"), this), "标签1", 0, 0,
                    kWindowWidth, 32);
    status_ = transparentLabel(this, "透明标签10", "", 8, 32, 352, 15);
    current_ = transparentLabel(this, "透明标签8", "当前版本：", 48, 43, 120, 24);
    next_ = transparentLabel(this, "透明标签9", "更新版本：", 184, 43, 120, 24);
    transparentLabel(this, "透明标签7", "进度：", 16, 67, 40, 16);
    bar_ = place(new ProgressBarPicture(this), "图片框1", kBarLeft, kBarTop, kFullBarWidthPx, kBarHeight);
    percent_ = transparentLabel(this, "透明标签11", "100%", 312, 67, 40, 16);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speed_ = transparentLabel(this, "透明标签12", "下载速度：", 16, 86, 131, 16);
    received_ =
        place(new QLabel(QStringLiteral("正在下载：00.000M/00.000M"), this), "标签3", 160, 88, 187, 12);
    received_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    elapsed_ = transparentLabel(this, "透明标签4", "已用时间：", 16, 105, 160, 20);
    remaining_ = transparentLabel(this, "透明标签3", "剩余时间：", 184, 105, 168, 20);
    transparentLabel(this, "透明标签1", "速度限制：", 16, 125, 64, 20);
    limitEdit_ = place(new QLineEdit(this), "编辑框1", 88, 125, 88, 20);
    limitEdit_->setValidator(new QIntValidator(0, 1'000'000, limitEdit_));
    transparentLabel(this, "透明标签2", "kb/s (为0不做限制)", 177, 125, 122, 20);
    applyLimit_ = button(this, "按钮3", "确定", 301, 125, 48, 20);
    footer_ =
        place(new BandLabel(BandLabel::Kind::Footer, QString(), this), "标签2", 0, 148, kWindowWidth, 31);
    pauseButton_ = button(this, "按钮4", "暂停下载", 16, 152, 72, 24);
    hideButton_ = button(this, "按钮1", "缩小至托盘", 192, 152, 72, 24);
    cancelButton_ = button(this, "按钮2", "取消更新", 280, 152, 72, 24);

    header_->installEventFilter(this);
    footer_->installEventFilter(this);
    pauseButton_->setEnabled(false); // until the transfer begins
    // Without a notification area a hidden window could never come back.
    hideButton_->setEnabled(QSystemTrayIcon::isSystemTrayAvailable());

    connect(pauseButton_, &QPushButton::clicked, this, &UpdaterWindow::togglePause);
    connect(applyLimit_, &QPushButton::clicked, this, &UpdaterWindow::applySpeedLimit);
    connect(limitEdit_, &QLineEdit::returnPressed, this, &UpdaterWindow::applySpeedLimit);
    connect(hideButton_, &QPushButton::clicked, this, &QWidget::hide);
    connect(cancelButton_, &QPushButton::clicked, this, &QWidget::close);
}

bool UpdaterWindow::prepare() {
    std::error_code error;
    if (std::filesystem::symlink_status(paths_.tempPath, error).type() !=
            std::filesystem::file_type::not_found &&
        !error) {
        std::filesystem::remove(paths_.tempPath, error);
        if (error) {
            prompts_.showMessage(kTempLocked + paths_.tempPath);
            return false;
        }
    }
    setWindowTitle(qt("软件更新 " + arguments_.appName));
    status_->setText(
        qt(arguments_.appName + "已更新至" + arguments_.newVersion + "版，正在为您升级至最新版本..."));
    current_->setText(qt("当前版本：" + arguments_.currentVersion));
    next_->setText(qt("更新版本：" + arguments_.newVersion));
    lastCursor_ = QCursor::pos();
    downloadParams_.url = arguments_.downloadUrl;
    downloadParams_.destinationPath = paths_.tempPath;

    totalBytes_ = queryRemoteLength(arguments_.downloadUrl);
    if (totalBytes_ < 1) {
        prompts_.showMessage(kLengthUnknown);
        return false;
    }
    // A server sending more than it announced cannot fill the disk: the transfer stops at the excess.
    downloadParams_.maxBytes = totalBytes_;
    totalText_ = totalText(totalMegabytes(totalBytes_));
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>(updaterIcon());
        tray_->setToolTip(QStringLiteral("软件更新器工作中.."));
        connect(tray_.get(), &QSystemTrayIcon::activated, this, &UpdaterWindow::onTrayActivated);
        tray_->show();
    }
    paused_ = false;
    return true;
}

void UpdaterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!firstShown_) {
        firstShown_ = true;
        QTimer::singleShot(kStartDelayMs, this, &UpdaterWindow::beginTransfer);
    }
}

void UpdaterWindow::beginTransfer() {
    if (closing_) {
        return; // cancelled before the transfer began
    }
    if (!downloader_.start(downloadParams_)) {
        prompts_.showMessage(kTempUnwritable + paths_.tempPath);
        close();
        return;
    }
    elapsedSeconds_ = 0;
    pauseButton_->setEnabled(true);
    progressTimer_->start(kProgressTickMs);
    counterTimer_->start(kCounterTickMs);
    progressTick();
}

void UpdaterWindow::counterTick() {
    const int64_t received = downloader_.receivedBytes();
    if (received > 0) {
        received_->setText(qt(receivedText(received, totalText_)));
    }
}

void UpdaterWindow::progressTick() {
    // The downloader tells a finished transfer from a failed one; the completion sorts them out.
    if (downloader_.isOver()) {
        complete();
        return;
    }
    const int64_t received = downloader_.receivedBytes();
    const ProgressFigures figures = progressFigures(received, downloader_.takeRecentBytes(), totalBytes_);
    percent_->setText(qt(figures.percentText));
    bar_->resize(figures.barWidthPx, kBarHeight);
    ++elapsedSeconds_;
    speed_->setText(qt(figures.speedText));
    elapsed_->setText(qt(elapsedText(elapsedSeconds_)));
    remaining_->setText(qt(figures.remainingText));
}

void UpdaterWindow::togglePause() {
    if (!paused_) {
        resumeState_ = downloader_.pause();
        paused_ = true;
        progressTimer_->stop();
        speed_->setText(kPausedSpeed);
        pauseButton_->setText(kResumeCaption);
        return;
    }
    downloader_.resume(downloadParams_, resumeState_);
    progressTimer_->start(kProgressTickMs);
    paused_ = false;
    pauseButton_->setText(kPauseCaption);
}

void UpdaterWindow::applySpeedLimit() {
    const int64_t units = std::max<int64_t>(0, text::textToInt(limitEdit_->text().toStdString()));
    downloader_.setSpeedLimit(units * kSpeedLimitUnitBytes);
}

void UpdaterWindow::onTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) {
        return;
    }
    showNormal();
    raise();
    activateWindow();
}

void UpdaterWindow::complete() {
    if (completing_) {
        return;
    }
    completing_ = true;
    progressTimer_->stop();
    if (tray_) {
        tray_->hide();
    }
    if (downloader_.state() == DownloadState::Failed) {
        // More bytes than announced: the file is not the one announced, whatever the rest would be.
        prompts_.showMessage(downloader_.exceededMaxBytes() ? kDownloadDamaged : kDownloadFailed);
        removeQuietly(paths_.tempPath);
        close();
        return;
    }
    std::error_code error;
    const auto downloadedBytes = std::filesystem::file_size(paths_.tempPath, error);
    showFinalProgress(error ? 0 : static_cast<int64_t>(downloadedBytes));
    // Never put an incomplete or foreign file in place of the client.
    if (checkDownload(paths_.tempPath, totalBytes_, arguments_.expectedSha256) != DownloadCheck::Good) {
        prompts_.showMessage(kDownloadDamaged);
        removeQuietly(paths_.tempPath);
        close();
        return;
    }
    if (installDownload() && !QProcess::startDetached(qt(paths_.targetPath), {})) {
        prompts_.showMessage(kStartFailed + paths_.targetPath);
    }
    close();
}

bool UpdaterWindow::installDownload() {
    while (!makeExecutable(paths_.tempPath) || !moveIntoPlace(paths_.tempPath, paths_.targetPath)) {
        if (!prompts_.askRetry(kReplaceFailed)) {
            return false;
        }
    }
    return true;
}

void UpdaterWindow::showFinalProgress(int64_t bytes) {
    const ProgressFigures figures = progressFigures(bytes, 0, totalBytes_);
    percent_->setText(qt(figures.percentText));
    bar_->resize(figures.barWidthPx, kBarHeight);
    received_->setText(qt(receivedText(bytes, totalText_)));
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    closing_ = true;
    // Stops a transfer that is still running; its partly written file stays for the next run to delete.
    downloader_.pause();
    downloader_.release();
    progressTimer_->stop();
    counterTimer_->stop();
    if (tray_) {
        tray_->hide();
    }
    event->accept();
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
    painter.drawRect(track.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x1f, 0x52, 0x9c));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Dragging: the background and the two bands move the window.
bool UpdaterWindow::handleDrag(QMouseEvent* event) {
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
            move(pos() + (cursor - lastCursor_));
        }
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
        return handleDrag(static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace updater
