// The rule every window of the client and the updater is placed by: the scale that fits a work area
// with the margin, the place a window keeps inside it, and the widgets laid out again at a scale.
#include "tests/support/qt/qt_wait.h"
#include "ui/placement.h"
#include "ui/scaled_layout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(WindowPlacement, AWindowKeepsItsDesignSizeWhereTheWorkAreaHoldsItAndShrinksInProportionElsewhere) {
    struct Case {
        QRect workArea;
        double scale;
    };
    const QSize design(1000, 749);
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1.0},
        {{0, 0, 1000 + 2 * kScreenMarginPx, 749 + 2 * kScreenMarginPx}, 1.0}, // exactly room enough
        {{0, 32, 1366, 736}, (736.0 - 2 * kScreenMarginPx) / 749},            // a panel takes 32 rows
        {{0, 0, 911, 512}, (512.0 - 2 * kScreenMarginPx) / 749},              // 1366 x 768 at 1.5
        {{0, 0, 800, 1200}, (800.0 - 2 * kScreenMarginPx) / 1000},            // narrow and tall
        {{0, 0, 40, 40}, 0.25},                                               // never smaller than a quarter
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(fitScale(design, c.workArea), c.scale)
            << c.workArea.width() << "x" << c.workArea.height();
    }
}

TEST(WindowPlacement, ScaledLengthsStayWholeAndNeighboursStayNeighbours) {
    EXPECT_EQ(scaled(0, 0.5), 0);
    EXPECT_EQ(scaled(1, 0.3), 1);
    EXPECT_EQ(scaled(749, 0.950601), 712);
    EXPECT_EQ(scaled(QSize(1000, 749), 0.5), QSize(500, 375));
    // Two controls side by side at any scale: the first's right edge meets the second's left.
    for (const double scale : {0.95, 0.651535, 0.5}) {
        const QRect first = scaled(QRect(193, 99, 27, 28), scale);
        const QRect second = scaled(QRect(220, 99, 33, 28), scale);
        EXPECT_EQ(first.right() + 1, second.left()) << scale;
    }
}

TEST(WindowPlacement, AWindowStaysInsideTheWorkArea) {
    const QRect workArea(0, 32, 1366, 736);
    const QSize size(951, 712);
    EXPECT_EQ(keptInside(size, workArea, QPoint(100, 40)), QPoint(100, 40));         // inside already
    EXPECT_EQ(keptInside(size, workArea, QPoint(-50, 0)), QPoint(0, 32));            // moved the least way in
    EXPECT_EQ(keptInside(size, workArea, QPoint(900, 500)), QPoint(1366 - 951, 56)); // off the far edges
    EXPECT_EQ(keptInside(QSize(2000, 800), workArea, QPoint(300, 300)), QPoint(0, 32)); // larger: its corner
    EXPECT_EQ(centredIn(size, workArea), QPoint((1366 - 951) / 2, 32 + (736 - 712) / 2));
}

TEST(ScaledLayout, PlacesEveryWidgetAndItsFontAtTheScale) {
    QWidget window;
    ScaledLayout layout;
    auto* label = new QLabel(QStringLiteral("<b>x</b>"), &window);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    layout.place(label, "标签", QRect(10, 20, 100, 30));
    EXPECT_EQ(label->objectName(), QString::fromUtf8("标签"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->geometry(), QRect(10, 20, 100, 30));

    layout.setScale(0.5);
    EXPECT_EQ(label->geometry(), QRect(5, 10, 50, 15));
    EXPECT_EQ(label->font().pixelSize(), 7);
    layout.move(label, QRect(40, 40, 20, 20));
    EXPECT_EQ(label->geometry(), QRect(20, 20, 10, 10));
    EXPECT_EQ(layout.designRect(label), QRect(40, 40, 20, 20));
    layout.setScale(1.0);
    EXPECT_EQ(label->font().pixelSize(), 14);
}

TEST(ScaledLayout, StyleSheetsTakeTheScaleInEveryPixelLength) {
    EXPECT_EQ(scaledStyleSheet(QStringLiteral("QScrollBar { width: 10px; margin: 2px 1px -5px 0; }"), 0.5),
              QStringLiteral("QScrollBar { width: 5px; margin: 1px 1px -3px 0; }"));
    EXPECT_EQ(scaledStyleSheet(QStringLiteral("color: #2d86de;"), 0.5), QStringLiteral("color: #2d86de;"));
}

// A window without a scale of its own (the updater's) is only placed: at its design position where it
// lies inside the work area, from its first show on.
TEST(ScreenFit, AWindowThatKeepsItsSizeOpensAtItsDesignPlaceInsideTheWorkArea) {
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint design : {workArea.topLeft() + QPoint(50, 50), workArea.bottomRight()}) {
        QWidget shown(nullptr, Qt::FramelessWindowHint);
        shown.setFixedSize(368, 179);
        shown.move(design);
        auto* fit = new ScreenFit(shown, shown.size(), design);
        shown.show();
        EXPECT_EQ(fit->scale(), 1.0);
        EXPECT_EQ(shown.size(), QSize(368, 179));
        EXPECT_TRUE(workArea.contains(shown.geometry()));
        if (workArea.contains(QRect(design, shown.size()))) {
            EXPECT_EQ(shown.pos(), design);
        }
    }
}

} // namespace
} // namespace ui
