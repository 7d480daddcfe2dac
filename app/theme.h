#pragma once
// Fonts and colours of the client's artwork. The CJK sans face stands in for both faces the windows were
// designed with (a UI face and a heading face); sizes are character heights in pixels, and bold is the
// weight 700 in both.

#include <QColor>
#include <QFont>
#include <QIcon>

namespace app::theme {

QFont uiFont(int pixelSize, bool bold = false);      // 微软雅黑 in the design
QFont headingFont(int pixelSize, bool bold = false); // 黑体 in the design
QFont digitFont(int pixelSize);                      // compact digits for the narrow number box

// The program's icon for the task bar and the window switcher: a teal ball on the title band's blue.
QIcon appIcon();

// Page and panels.
inline const QColor kPageBackground{233, 238, 244};
inline const QColor kPanel{255, 255, 255};
inline const QColor kPanelEdge{214, 222, 232};
inline const QColor kSeparator{232, 237, 243};

// The blue of the title band and the tab headers, and the dark blue of the draw panel's tab.
inline const QColor kBandTop{45, 134, 222};
inline const QColor kBandBottom{26, 98, 184};
inline const QColor kTabDark{22, 64, 138};

// Discs behind the digits, and the countdown box.
inline const QColor kDiscLight{64, 211, 196};
inline const QColor kDiscDark{16, 150, 137};
inline const QColor kCountdownFill{230, 243, 255};
inline const QColor kCountdownEdge{176, 214, 246};

// Push buttons on their picture.
inline const QColor kButtonTop{66, 150, 232};
inline const QColor kButtonBottom{28, 106, 196};
inline const QColor kButtonHoverTop{96, 172, 244};
inline const QColor kButtonHoverBottom{46, 128, 218};
inline const QColor kButtonPressedTop{22, 92, 176};
inline const QColor kButtonPressedBottom{30, 110, 200};
inline const QColor kCloseHover{232, 17, 35};
inline const QColor kClosePressed{180, 12, 28};

} // namespace app::theme
