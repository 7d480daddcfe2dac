/*
 * Lays a click-through widget over the focused control and paints a rounded outline on it. Each
 * focus change in the application reaches follow(), which asks controlOf_ for the control and
 * moves the event filter to it. place() then takes on that control's parent and geometry, or hides
 * the ring. Later moves, resizes, shows and hides of the control arrive through the filter and
 * lead to place() again.
 */
#include "app/focus_ring.h"

#include "app/theme.h"
#include "ui/placement.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace app {
namespace {

constexpr int kRingWidthPx = 2;

} // namespace

FocusRing::FocusRing(QWidget& window, std::function<QWidget*(QWidget*)> controlOf)
    : QWidget(&window), window_(window), controlOf_(std::move(controlOf)) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::setScale(double scale) {
    scale_ = scale;
    update();
}

void FocusRing::follow(QWidget* focused) {
    QWidget* control = focused != nullptr && window_.isAncestorOf(focused) ? controlOf_(focused) : nullptr;
    if (control_ != control) {
        if (control_) {
            control_->removeEventFilter(this);
        }
        control_ = control;
        if (control != nullptr) {
            control->installEventFilter(this);
        }
    }
    place();
}

void FocusRing::place() {
    if (!control_ || !control_->isVisible()) {
        hide();
        return;
    }
    if (parentWidget() != control_->parentWidget()) {
        // Geometry counts from the parent, so both widgets need the same one. setParent also hides
        // the ring, which show() below undoes.
        setParent(control_->parentWidget());
    }
    setGeometry(control_->geometry());
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = ui::scaled(kRingWidthPx, scale_);
    painter.setPen(QPen(theme::kFocusRing, width));
    painter.setBrush(Qt::NoBrush);
    // A pen paints half its width on either side of the path: at width 2 the path is drawn in by
    // 1, or the outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), width,
                            width);
}

} // namespace app
