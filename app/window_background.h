#pragma once
// The main window's background pictures, drawn in code from its layout (main_window_layout.h): the title
// band, the white panels with their soft shadows, the tabs, the clock symbol, the discs behind the digits,
// the countdown box, the history column and the web-panel column.

#include <QPixmap>
#include <QRect>

class QPainter;

namespace app {

enum class BackgroundLayout {
    Standard,     // the plan text box reaches up to the draw panel
    WithBetStrip, // the bet-count strip has its own panel above the plan panel
};

// The picture at the window's scale (1: its design size).
QPixmap paintMainBackground(BackgroundLayout layout, qreal devicePixelRatio = 1.0, double scale = 1.0);

// A white panel with rounded corners, a hairline edge and a soft shadow around it.
void paintPanel(QPainter& painter, const QRect& panel);

} // namespace app
