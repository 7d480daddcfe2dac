#pragma once
// The main window's background pictures, drawn in code: the title band, the white panels with their soft
// shadows, the tabs, the clock symbol, the discs behind the digits, the countdown box, the history column
// and the web-panel column.

#include <QPixmap>
#include <QRect>

class QPainter;

namespace app {

enum class BackgroundLayout {
    Standard,     // the plan text box reaches up to the draw panel
    WithBetStrip, // the bet-count strip has its own panel above the plan panel
};

inline constexpr int kMainWindowWidth = 1000;
inline constexpr int kMainWindowHeight = 749;
inline constexpr int kTitleBandHeight = 33;
inline constexpr int kHistoryRowHeight = 30;

// Panels of the background, in window pixels.
inline constexpr QRect kDrawPanel{QPoint(5, 37), QPoint(535, 213)};
inline constexpr QRect kStripPanel{QPoint(5, 223), QPoint(535, 282)};
inline constexpr QRect kPlanPanel{QPoint(5, 293), QPoint(535, 743)};
inline constexpr QRect kHistoryColumn{QPoint(546, 37), QPoint(727, 745)};
inline constexpr QRect kWebColumn{QPoint(736, 37), QPoint(995, 743)};
inline constexpr QRect kDrawTab{QPoint(5, 37), QPoint(89, 68)};
inline constexpr QRect kHistoryTab{QPoint(546, 37), QPoint(727, 68)};
inline constexpr QRect kCountdownBox{QPoint(186, 163), QPoint(336, 193)};
inline constexpr QPoint kClockSymbolCentre{349, 53};
inline constexpr int kHistoryListTop = 93;
inline constexpr int kPlanButtonBarTop = 710;

// Centres of the discs behind the five digit labels, and their radius.
QPoint digitDiscCentre(int index); // index 0..4
inline constexpr int kDigitDiscRadius = 23;

QPixmap paintMainBackground(BackgroundLayout layout, qreal devicePixelRatio = 1.0);

// A white panel with rounded corners, a hairline edge and a soft shadow around it.
void paintPanel(QPainter& painter, const QRect& panel);

} // namespace app
