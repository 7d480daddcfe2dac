/*
 * Builds and paints the borderless start-up notice. Positions and sizes are kept in design units.
 * ScreenFit reports a scale through its callback, and setScale passes that on to the layout, the
 * window size and the picture before repainting. A close request never closes the window itself
 * but runs a replaceable handler.
 */
#include "app/connecting_window.h"

#include "app/loading_picture.h"
#include "app/theme.h"
#include "ui/accessibility.h"
#include "ui/placement.h"
#include "ui/scaled_layout.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

// Where the design puts the notice on the screen.
constexpr QPoint kDesignPosition{50, 50};
constexpr QSize kDesignSize{ConnectingWindow::kWidth, ConnectingWindow::kHeight};
// The band of the title blue across the top.
constexpr int kBandHeight = 6;

} // namespace

// _Exit runs no destructors or atexit handlers, so open stdio streams are flushed by hand first.
void endProcessNow(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

ConnectingWindow::ConnectingWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), onCloseRequest_([] { endProcessNow(); }) {
    setObjectName(QStringLiteral("ConnectingWindow"));
    ui::setAccessibleRole(*this, QAccessible::Window); // a frame, read by its message
    setFixedSize(kDesignSize);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    move(kDesignPosition);
    screenFit_ =
        new ui::ScreenFit(*this, kDesignSize, kDesignPosition, [this](double scale) { setScale(scale); });

    picture_ = layout_.place(new LoadingPicture(this), "图片框1", {0, 51, 300, 93});
    message_ = new QLabel(QString::fromUtf8("正在获取网络数据,请稍后……"), this);
    message_->setFont(theme::uiFont(19, true));
    layout_.place(message_, "标签1", {0, 144, 300, 40});
    message_->setAlignment(Qt::AlignCenter);
    setAccessibleName(message_->text());
    QPalette colours = message_->palette();
    colours.setColor(QPalette::WindowText, theme::kBandBottom);
    message_->setPalette(colours);
}

void ConnectingWindow::setMessage(const QString& message) {
    message_->setText(message);
    setAccessibleName(message);
}

QString ConnectingWindow::message() const {
    return message_->text();
}

void ConnectingWindow::openOnScreen() {
    screenFit_->open();
}

void ConnectingWindow::setScale(double scale) {
    layout_.setScale(scale);
    setFixedSize(ui::scaled(kDesignSize, scale));
    picture_->setScale(scale);
    update();
}

void ConnectingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A band of the title blue across the top and a hairline frame, as on the main window.
    const int bandHeight = layout_.scaled(kBandHeight);
    QLinearGradient band(0, 0, 0, bandHeight);
    band.setColorAt(0, theme::kBandTop);
    band.setColorAt(1, theme::kBandBottom);
    painter.fillRect(QRect(0, 0, width(), bandHeight), band);
    painter.setPen(theme::kPanelEdge);
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size;
    // without the adjustment they would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Ignoring the event keeps the window open, so if a handler returns, the notice stays until its
// owner deletes it.
void ConnectingWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (onCloseRequest_) {
        onCloseRequest_();
    }
}

} // namespace app
