/*
 * Makes the client's fonts and draws its icon at run time, with no picture file behind it. The
 * heading font and the icon's digit both pass through uiFont, so a change of family there shows in
 * all three, while digitFont stands apart. Everything is built anew at each call.
 */
#include "app/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <algorithm>

namespace app::theme {

QFont uiFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Replaces the single family given above; Qt tries these in order, the generic sans-serif
    // last.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The same face stands in for 黑体.
QFont headingFont(int pixelSize, bool bold) {
    return uiFont(pixelSize, bold);
}

QFont digitFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

QIcon appIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(0, 0, size, size);
        QLinearGradient band(area.topLeft(), area.bottomLeft());
        band.setColorAt(0, kBandTop);
        band.setColorAt(1, kBandBottom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(band);
        painter.drawRoundedRect(area, size * 0.2, size * 0.2);
        const QPointF centre = area.center();
        const qreal radius = size * 0.3;
        // The light sits 0.57 radii from the centre, so the ball's far edge is 1.57 radii from it:
        // a gradient of 1.6 radii just covers the ball.
        QRadialGradient ball(centre - QPointF(radius * 0.35, radius * 0.45), radius * 1.6);
        ball.setColorAt(0, kDiscLight);
        ball.setColorAt(1, kDiscDark);
        painter.setBrush(ball);
        painter.drawEllipse(centre, radius, radius);
        // At 16 pixels the radius is 4.8 and the digit 6.24, cut to 6, so the floor would only act
        // on a smaller icon.
        QFont digit = uiFont(std::max(6, static_cast<int>(radius * 1.3)), true);
        painter.setFont(digit);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                         Qt::AlignCenter, QStringLiteral("8"));
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace app::theme
