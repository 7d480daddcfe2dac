/*
 * Paints a ring of dots around the widget's centre, each one's size and opacity set by how far it
 * lies behind the current frame's head dot.
 */
#include "app/loading_picture.h"

#include "app/theme.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace app {
namespace {

constexpr qreal kRingRadius = 22.0;
constexpr qreal kDotRadius = 4.0;

} // namespace

LoadingPicture::LoadingPicture(QWidget* parent) : AnimatedPicture(kFrameMs, kDotCount, parent) {}

void LoadingPicture::setScale(double scale) {
    scale_ = scale;
    update();
}

void LoadingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    for (int i = 0; i < kDotCount; ++i) {
        // Dots behind the head fade and shrink, so the ring seems to turn clockwise.
        const int behind = (frame() - i + kDotCount) % kDotCount;
        // The head gets 1.0, and the dot 11 places behind it 1 - 11/12, about 0.08.
        const qreal strength = 1.0 - static_cast<qreal>(behind) / kDotCount;
        // Taking off a quarter turn puts dot 0 at the top; as y grows downwards, higher numbers
        // follow clockwise.
        const qreal angle = 2 * std::numbers::pi * i / kDotCount - std::numbers::pi / 2;
        const QPointF dot = centre + QPointF(std::cos(angle), std::sin(angle)) * kRingRadius * scale_;
        QColor colour = theme::kBandTop;
        colour.setAlphaF(static_cast<float>(0.15 + 0.85 * strength));
        painter.setBrush(colour);
        const qreal radius = kDotRadius * scale_ * (0.55 + 0.45 * strength);
        painter.drawEllipse(dot, radius, radius);
    }
}

} // namespace app
