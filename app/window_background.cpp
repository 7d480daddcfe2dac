/*
 * Renders the window's static backdrop into one pixmap, back to front: page colour, title band,
 * draw panel, plan area, history column, web column. The painter carries a scale, so the helpers
 * work in design pixels; the history separators alone drop it and place themselves in window
 * pixels. The helpers share that painter and may leave their pen and brush behind, so each sets
 * its own before drawing. White areas come from paintPanel, which fills its rectangle, so tabs,
 * discs and rules have to follow their panel.
 */
#include "app/window_background.h"

#include "app/main_window_layout.h"
#include "app/theme.h"
#include "ui/placement.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace app {
namespace {

constexpr qreal kPanelRadius = 3.0;
constexpr int kShadowSpread = 4;
constexpr int kShadowAlpha = 14;

using namespace layout;

constexpr int kWindowWidth = kWindowSize.width();

void paintTitleBand(QPainter& painter) {
    const QRect band(0, 0, kWindowWidth, kTitleBandHeight);
    QLinearGradient fill(band.topLeft(), band.bottomLeft());
    fill.setColorAt(0, theme::kBandTop);
    fill.setColorAt(1, theme::kBandBottom);
    painter.fillRect(band, fill);
    painter.fillRect(QRect(0, kTitleBandHeight - 1, kWindowWidth, 1), QColor(14, 70, 140));
}

// The upper left corner is always rounded; roundRight keeps the upper right one rounded too.
// Rectangles laid over the rounded shape square off the other corners.
void paintTab(QPainter& painter, const QRect& tab, const QColor& top, const QColor& bottom, bool roundRight) {
    QPainterPath path;
    const QRectF area = QRectF(tab).adjusted(0, 0, 1, 1);
    path.addRoundedRect(area, kPanelRadius, kPanelRadius);
    if (!roundRight) {
        // Square lower and right corners so the tab sits on the panel's rule.
        path.addRect(area.adjusted(area.width() / 2, 0, 0, 0));
    }
    path.addRect(area.adjusted(0, area.height() / 2, 0, 0));
    // Must be set before simplified() merges the shapes: under the default odd-even rule their
    // overlaps would become holes.
    path.setFillRule(Qt::WindingFill);
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.fillPath(path.simplified(), fill);
}

void paintClockSymbol(QPainter& painter, QPoint centre) {
    constexpr qreal radius = 8.0;
    painter.setPen(QPen(theme::kTabDark, 1.6));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(centre), radius, radius);
    painter.setPen(QPen(theme::kTabDark, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The hands read about four o'clock: the long one points straight up, the other 4 right and 2
    // down.
    painter.drawLine(QPointF(centre), QPointF(centre) + QPointF(0, -5));
    painter.drawLine(QPointF(centre), QPointF(centre) + QPointF(4, 2));
}

void paintDigitDiscs(QPainter& painter) {
    for (int i = 0; i < 5; ++i) {
        const QPointF centre(digitDiscCentre(i));
        // A faint ring under the disc, then the disc with its light coming from the upper left.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(16, 150, 137, 40));
        // Moved down 1.5 with a radius 1.5 larger, the ring meets the disc at the top and shows 3
        // pixels below it.
        painter.drawEllipse(centre + QPointF(0, 1.5), kDigitDiscRadius + 1.5, kDigitDiscRadius + 1.5);
        QRadialGradient fill(centre + QPointF(-8, -10), kDigitDiscRadius * 1.6);
        fill.setColorAt(0, theme::kDiscLight);
        fill.setColorAt(1, theme::kDiscDark);
        painter.setBrush(fill);
        painter.drawEllipse(centre, kDigitDiscRadius, kDigitDiscRadius);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this highlight runs from 100 to 170 degrees, along the upper left rim.
        painter.drawArc(QRectF(centre.x() - kDigitDiscRadius + 4, centre.y() - kDigitDiscRadius + 4,
                               2 * (kDigitDiscRadius - 4), 2 * (kDigitDiscRadius - 4)),
                        100 * 16, 70 * 16);
    }
}

void paintCountdownBox(QPainter& painter) {
    // All four offsets are equal, so the box moves by half a pixel without growing, which centres
    // the one-pixel edge on whole pixels at scale 1.
    const QRectF box = QRectF(kCountdownBox).adjusted(0.5, 0.5, 0.5, 0.5);
    painter.setPen(QPen(theme::kCountdownEdge, 1.0));
    painter.setBrush(theme::kCountdownFill);
    painter.drawRoundedRect(box, 4, 4);
}

void paintDrawPanel(QPainter& painter) {
    paintPanel(painter, kDrawPanel);
    // The tab strip: a dark-blue tab and its rule along the panel.
    painter.fillRect(QRect(kDrawPanel.left(), kDrawTabPicture.bottom(), kDrawPanel.width(), 2),
                     theme::kTabDark);
    // Drawn after the rule: paintTab extends its shape by one pixel, so the tab covers its stretch
    // of the two-pixel rule and ends level with it.
    paintTab(painter, kDrawTabPicture, QColor(34, 84, 168), theme::kTabDark, false);
    paintClockSymbol(painter, kClockSymbolCentre);
    paintDigitDiscs(painter);
    paintCountdownBox(painter);
}

void paintPlanArea(QPainter& painter, BackgroundLayout layout) {
    if (layout == BackgroundLayout::WithBetStrip) {
        paintPanel(painter, kStripPanel);
        paintPanel(painter, kPlanPanel);
    } else {
        // Without the strip the plan text reaches up to the strip's place: one panel for both.
        paintPanel(painter, QRect(kStripPanel.topLeft(), kPlanPanel.bottomRight()));
    }
    // The rule above the button bar at the foot of the plan panel.
    painter.fillRect(QRect(kPlanPanel.left() + 8, kPlanButtonBarTop, kPlanPanel.width() - 16, 1),
                     theme::kSeparator);
}

// The row separators run at the list's own pitch in whole window pixels, so that they stay under its
// rows at any scale.
void paintHistoryColumn(QPainter& painter, double scale) {
    paintPanel(painter, kHistoryColumn);
    paintTab(painter, kHistoryTabPicture, theme::kBandTop, theme::kBandBottom, true);
    painter.save();
    // Without this the painter would scale the already scaled values below a second time.
    painter.resetTransform();
    const QRect column = ui::scaled(kHistoryColumn, scale);
    const int rowHeight = ui::scaled(kHistoryRowHeight, scale);
    const int inset = ui::scaled(4, scale);
    // Each line takes the last pixel row of its list row: with a top of 100 and a row height of 20
    // they fall at 119, 139 and so on. The height must stay at least 1 for the loop to end.
    for (int y = ui::scaled(kHistory.rect, scale).top() + rowHeight - 1; y < column.bottom();
         y += rowHeight) {
        painter.fillRect(QRect(column.left() + inset, y, column.width() - 2 * inset, 1), theme::kSeparator);
    }
    // Brings back the design-pixel scale, which the web column painted next relies on.
    painter.restore();
}

} // namespace

void paintPanel(QPainter& painter, const QRect& panel) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF area = QRectF(panel).adjusted(0, 0, 1, 1);
    // The shadow falls a little downwards and fades out over a few pixels.
    for (int step = kShadowSpread; step >= 1; --step) {
        // Integer division gives alphas of 3, 7, 10 and 14 from the outermost outline inwards.
        painter.setPen(
            QPen(QColor(30, 60, 100, kShadowAlpha * (kShadowSpread + 1 - step) / kShadowSpread), 1.0));
        painter.drawRoundedRect(area.adjusted(-step + 0.5, -step + 1.5, step - 0.5, step + 0.5),
                                kPanelRadius + step, kPanelRadius + step);
    }
    painter.setPen(QPen(theme::kPanelEdge, 1.0));
    painter.setBrush(theme::kPanel);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
    painter.restore();
}

QPixmap paintMainBackground(BackgroundLayout layout, qreal devicePixelRatio, double scale) {
    // Scale sets the logical size and the ratio multiplies the device pixels: 100 design pixels at
    // scale 1.5 and ratio 2 become 150 logical and 300 device pixels.
    QPixmap pixmap(ui::scaled(kWindowSize, scale) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(theme::kPageBackground);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale); // drawn in design pixels
    paintTitleBand(painter);
    paintDrawPanel(painter);
    paintPlanArea(painter, layout);
    paintHistoryColumn(painter, scale);
    paintPanel(painter, kWebColumn);
    return pixmap;
}

} // namespace app
