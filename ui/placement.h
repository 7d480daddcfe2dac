#pragma once
// Windows are laid out from a table of named controls at fixed places (place() puts one control there),
// and are placed on their screen by one rule: a window keeps its design size where the screen's work
// area (its available geometry) holds it with a margin all round, and is drawn smaller in proportion
// where it does not; it opens inside the work area, never off it. ScreenFit keeps a window to that
// rule as it moves between screens and as their work areas change.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <type_traits>

class QScreen;

namespace ui {

// Gives the widget its name (the one tests and style sheets find it by) and its place in its parent. A
// label shows its text as plain text: texts come from servers, files and command lines, and are never
// read as markup (an <img> in a version text would make the label load a file).
template <typename Widget>
Widget* place(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    if constexpr (std::is_base_of_v<QLabel, Widget>) {
        widget->setTextFormat(Qt::PlainText);
    }
    return widget;
}

// Restores a top-level window from the task bar, shows it and brings it to the front.
inline void bringToFront(QWidget& window) {
    if (window.isMinimized()) {
        window.showNormal();
    }
    window.show();
    window.raise();
    window.activateWindow();
}

// Space kept free between a window and the edges of its work area, in the screen's pixels.
inline constexpr int kScreenMarginPx = 12;

// The scale at which a window of `designSize` fits `workArea` with the margin all round: 1 where it
// fits as designed, less in proportion where it does not (never more than 1).
double fitScale(QSize designSize, const QRect& workArea, int marginPx = kScreenMarginPx);

// A design length, a size or a rectangle at a scale: whole pixels, at least 1 when not 0; a rectangle's
// edges are rounded each, so that neighbours stay neighbours.
int scaled(int designPx, double scale);
QSize scaled(QSize designSize, double scale);
QRect scaled(const QRect& designRect, double scale);

// Where a window of `size` stands in `workArea`: at `wanted` where it lies wholly inside there, else
// moved the least way in; a window larger than the work area keeps to its top left corner.
QPoint keptInside(QSize size, const QRect& workArea, QPoint wanted);
// Centred in the work area (never off it).
QPoint centredIn(QSize size, const QRect& workArea);

// Keeps a top-level window to the rule above; made as the window's child, it lives as long as the
// window. open() fits it to its screen and places it where it opens (its design position when given and
// inside the work area, else centred); a window not opened before its first show is opened then.
// Afterwards, when the window moves to another screen or its screen's work area changes, it is fitted
// again and kept inside. A window drawn at a scale is built at its design size and lays itself out in
// `applyScale` whenever the scale changes (given the scale, it sets its own size); a window without one
// keeps its size and is only placed:
//
//     new ui::ScreenFit(window, window.size(), window.pos());
class ScreenFit : public QObject {
    Q_OBJECT
public:
    using ApplyScale = std::function<void(double scale)>;

    ScreenFit(QWidget& window, QSize designSize, std::optional<QPoint> designPosition,
              ApplyScale applyScale = {});

    // Fits the window to the screen it is on and puts it where it opens. Call before showing it.
    void open();
    // The scale of the last fit.
    double scale() const { return scale_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScreen* screen() const;
    void fit(QScreen* screen);
    void refit();
    void followScreen();

    QWidget& window_;
    QSize designSize_;
    std::optional<QPoint> designPosition_;
    ApplyScale applyScale_;
    double scale_ = 1.0;
    QPointer<QScreen> watchedScreen_;
    bool opened_ = false;
    bool followingWindow_ = false;
};

} // namespace ui
