// The client's windows on the screen the suite runs on: a desktop's by default, and again (CMakeLists)
// on a 1366 × 736 work area, at a scale of 1.5 and across two screens. Where the work area holds a
// window's design size it keeps it; where it does not, the window is drawn smaller in proportion, every
// control inside the work area.
#include "app/connecting_window.h"
#include "app/main_window.h"
#include "app/main_window_adapter.h"
#include "app/main_window_layout.h"
#include "app/plan_text_box.h"
#include "tests/support/qt/qt_wait.h"
#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

namespace layout = app::layout;

QRect onScreen(const QWidget& widget) {
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

QRect workAreaOf(const QWidget& window) {
    return window.screen()->availableGeometry();
}

// The window keeps its design size where the work area holds it with the margin, and is otherwise the
// largest it can be at one scale: it then fills the work area, less the margin, one way or the other.
void expectFitted(const QWidget& window, QSize designSize, double scale) {
    const QRect workArea = workAreaOf(window);
    const QSize room = workArea.size() - QSize(2, 2) * ui::kScreenMarginPx;
    SCOPED_TRACE(::testing::Message()
                 << "work area " << workArea.width() << "x" << workArea.height() << ", scale " << scale);
    if (room.width() >= designSize.width() && room.height() >= designSize.height()) {
        EXPECT_EQ(scale, 1.0);
        EXPECT_EQ(window.size(), designSize);
    } else {
        EXPECT_LT(scale, 1.0);
        EXPECT_EQ(window.size(), ui::scaled(designSize, scale));
        EXPECT_TRUE(room.width() - window.width() <= 1 || room.height() - window.height() <= 1);
    }
    EXPECT_TRUE(workArea.contains(onScreen(window)));
}

// Every control of the table inside the work area, at its place and font at the window's scale.
void expectEveryControlInside(const app::MainWindow& window) {
    const QRect workArea = workAreaOf(window);
    const double scale = window.scale();
    for (const layout::Control* control : layout::kControls) {
        SCOPED_TRACE(control->name);
        const auto* widget = window.findChild<QWidget*>(QString::fromUtf8(control->name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(workArea.contains(onScreen(*widget)));
        if (control->font.face != layout::Face::Inherited) {
            EXPECT_EQ(widget->font().pixelSize(), ui::scaled(control->font.pixelSize, scale));
        }
    }
}

class WindowFit : public ::testing::Test {
protected:
    app::MainWindow window;
    app::MainWindowAdapter adapter{window};
};

TEST_F(WindowFit, TheMainWindowFitsTheWorkAreaOfItsScreenCentredInIt) {
    adapter.showWindow();
    const double scale = window.scale();
    expectFitted(window, layout::kWindowSize, scale);
    expectEveryControlInside(window);
    const QPoint offCentre = window.geometry().center() - workAreaOf(window).center();
    EXPECT_LE(offCentre.manhattanLength(), 2);

    // One factor for all: the places of the table, the history's rows and columns, the web panel's zoom.
    for (const layout::Control* control : {&layout::kTitle, &layout::kCountdown, &layout::kPlanText,
                                           &layout::kApplyPeriod, &layout::kWebPanel}) {
        EXPECT_EQ(window.findChild<QWidget*>(QString::fromUtf8(control->name))->geometry(),
                  ui::scaled(control->rect, scale))
            << control->name;
    }
    EXPECT_EQ(window.controls().history->columnWidth(0), ui::scaled(layout::kIssueColumnWidth, scale));
    EXPECT_DOUBLE_EQ(window.controls().webPanel->zoomFactor(), scale);

    // The bet-count strip moves the plan text box down below it, at the same scale and still inside.
    window.showBetStrip();
    EXPECT_EQ(window.controls().planText->geometry(), ui::scaled(QRect(5, 293, 530, 417), scale));
    EXPECT_EQ(window.controls().betStrip->geometry(), ui::scaled(QRect(5, 222, 531, 60), scale));
    expectEveryControlInside(window);
}

TEST_F(WindowFit, TheConnectingWindowFitsTheWorkAreaAndOpensAtItsDesignPlaceWhereThatLiesInside) {
    app::ConnectingWindow connecting;
    connecting.setCloseRequestHandler([] {});
    connecting.openOnScreen();
    connecting.show();
    expectFitted(connecting, {app::ConnectingWindow::kWidth, app::ConnectingWindow::kHeight},
                 connecting.scale());
    const QRect workArea = workAreaOf(connecting);
    if (workArea.contains(QRect(QPoint(50, 50), connecting.size()))) {
        EXPECT_EQ(connecting.pos(), QPoint(50, 50));
    }
    for (const QWidget* child : connecting.findChildren<QWidget*>()) {
        EXPECT_TRUE(workArea.contains(onScreen(*child))) << child->objectName().toStdString();
    }
}

// On a machine with two screens of different sizes the window moved to the other is fitted to that one.
TEST_F(WindowFit, MovingTheWindowToAnotherScreenFitsItThere) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) {
        GTEST_SKIP() << "one screen only";
    }
    adapter.showWindow();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window.windowHandle() != nullptr; }));
    QScreen* other = window.screen() == screens[0] ? screens[1] : screens[0];
    window.windowHandle()->setScreen(other);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window.screen() == other; }));
    EXPECT_EQ(window.scale(), ui::fitScale(layout::kWindowSize, other->availableGeometry()));
    expectFitted(window, layout::kWindowSize, window.scale());
    expectEveryControlInside(window);
}

} // namespace
