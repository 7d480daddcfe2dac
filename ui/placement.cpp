#include "ui/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// Below this a window would no longer be of use; a work area that small is not a screen anyone reads.
constexpr double kSmallestScale = 0.25;

int keptInside(int wanted, int length, int areaStart, int areaLength) {
    if (length >= areaLength) {
        return areaStart;
    }
    return std::clamp(wanted, areaStart, areaStart + areaLength - length);
}

} // namespace

double fitScale(QSize designSize, const QRect& workArea, int marginPx) {
    if (designSize.isEmpty() || workArea.isEmpty()) {
        return 1.0;
    }
    const double across = static_cast<double>(workArea.width() - 2 * marginPx) / designSize.width();
    const double down = static_cast<double>(workArea.height() - 2 * marginPx) / designSize.height();
    return std::clamp(std::min(across, down), kSmallestScale, 1.0);
}

int scaled(int designPx, double scale) {
    if (designPx == 0) {
        return 0;
    }
    const int length = static_cast<int>(std::lround(designPx * scale));
    return designPx > 0 ? std::max(1, length) : std::min(-1, length);
}

QSize scaled(QSize designSize, double scale) {
    return {scaled(designSize.width(), scale), scaled(designSize.height(), scale)};
}

QRect scaled(const QRect& designRect, double scale) {
    const auto edge = [scale](int designPx) { return static_cast<int>(std::lround(designPx * scale)); };
    const int left = edge(designRect.left());
    const int top = edge(designRect.top());
    const int width = edge(designRect.left() + designRect.width()) - left;
    const int height = edge(designRect.top() + designRect.height()) - top;
    return {left, top, designRect.width() > 0 ? std::max(1, width) : 0,
            designRect.height() > 0 ? std::max(1, height) : 0};
}

QPoint keptInside(QSize size, const QRect& workArea, QPoint wanted) {
    return {keptInside(wanted.x(), size.width(), workArea.left(), workArea.width()),
            keptInside(wanted.y(), size.height(), workArea.top(), workArea.height())};
}

QPoint centredIn(QSize size, const QRect& workArea) {
    const QPoint centred(workArea.left() + (workArea.width() - size.width()) / 2,
                         workArea.top() + (workArea.height() - size.height()) / 2);
    return keptInside(size, workArea, centred);
}

ScreenFit::ScreenFit(QWidget& window, QSize designSize, std::optional<QPoint> designPosition,
                     ApplyScale applyScale)
    : QObject(&window), window_(window), designSize_(designSize), designPosition_(designPosition),
      applyScale_(std::move(applyScale)) {
    window_.installEventFilter(this);
}

QScreen* ScreenFit::screen() const {
    QScreen* screen = window_.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

void ScreenFit::open() {
    QScreen* on = screen();
    if (on == nullptr) {
        return;
    }
    opened_ = true;
    fit(on);
    const QRect workArea = on->availableGeometry();
    const QSize size = window_.size();
    const bool designFits = designPosition_ && workArea.contains(QRect(*designPosition_, size));
    window_.move(designFits ? *designPosition_ : centredIn(size, workArea));
    followScreen();
}

// A window is built at its design size (scale 1), so only a new scale is laid out again: every refit
// would otherwise restyle and repaint the whole window.
void ScreenFit::fit(QScreen* screen) {
    const double scale = fitScale(designSize_, screen->availableGeometry());
    if (scale == scale_) {
        return;
    }
    scale_ = scale;
    if (applyScale_) {
        applyScale_(scale_);
    }
}

void ScreenFit::refit() {
    QScreen* on = screen();
    if (on == nullptr) {
        return;
    }
    fit(on);
    window_.move(keptInside(window_.size(), on->availableGeometry(), window_.pos()));
    followScreen();
}

// Watches the window's screen (its work area may change: a panel added, the resolution changed) and,
// once the window has a native window, the screen it moves to.
void ScreenFit::followScreen() {
    if (!followingWindow_ && window_.windowHandle() != nullptr) {
        followingWindow_ = true;
        connect(window_.windowHandle(), &QWindow::screenChanged, this, [this] { refit(); });
    }
    QScreen* on = screen();
    if (on == watchedScreen_) {
        return;
    }
    if (watchedScreen_) {
        disconnect(watchedScreen_, nullptr, this, nullptr);
    }
    watchedScreen_ = on;
    if (on != nullptr) {
        connect(on, &QScreen::availableGeometryChanged, this, [this] { refit(); });
    }
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    // The native window exists from the first show on.
    if (watched == &window_ && event->type() == QEvent::Show) {
        if (opened_) {
            followScreen();
        } else {
            open();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
