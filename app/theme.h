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

// The ring round the control with the keyboard focus: amber, seen on the blue buttons and on white.
inline const QColor kFocusRing{255, 153, 0};

// The main window's style sheets, in design pixels (drawn smaller, the window scales them): its scroll
// bars, and the bet-count strip's slider, box and button.
inline constexpr const char* kScrollBarStyle = R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 1px 2px 1px; }
QScrollBar::handle:vertical { background: #c6d3e2; border-radius: 4px; min-height: 28px; }
QScrollBar::handle:vertical:hover { background: #9fb4cc; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 1px 2px 1px 2px; }
QScrollBar::handle:horizontal { background: #c6d3e2; border-radius: 4px; min-width: 28px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }
)";

inline constexpr const char* kBetStripStyle = R"(
QSlider::groove:horizontal { height: 4px; background: #dfe7f1; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #2d86de; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 7px;
                             background: white; border: 2px solid #2d86de; }
QSlider::handle:horizontal:hover { background: #e6f3ff; }
QPushButton { border: 1px solid #2d86de; border-radius: 3px; background: #f4f9ff; color: #1b62b8; }
QPushButton:hover { background: #e1f0ff; }
QPushButton:pressed { background: #cfe6ff; }
QSpinBox { border: 1px solid #9fb4cc; border-top-color: #7d94ae; border-left-color: #7d94ae;
           background: white; padding: 0px; }
QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 8px;
                      border-left: 1px solid #d5dfea; background: #f1f5fa; }
QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 8px;
                        border-left: 1px solid #d5dfea; background: #f1f5fa; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: #e1f0ff; }
QSpinBox::up-arrow, QSpinBox::down-arrow { image: none; width: 0px; height: 0px; }
)";

} // namespace app::theme
