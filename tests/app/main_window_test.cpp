/*
 * Builds the main window without a server and compares it with the layout table, then drives it
 * two ways: through the adapter's calls and through simulated mouse events. Results are read back
 * from the widgets themselves, which are looked up by object name, so a renamed control fails here
 * even if it looks the same. The fixture gives each test a new window with an adapter bound to it,
 * so no state passes from one test to the next. The clock is started and stopped but no test waits
 * for a tick.
 */
#include "app/connecting_window.h"
#include "app/main_window.h"
#include "app/main_window_adapter.h"
#include "app/main_window_layout.h"
#include "app/picture_button.h"
#include "app/plan_text_box.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The adapter is built from a reference to the window, so the window must stay declared first:
// members are constructed in this order and destroyed in reverse.
class MainWindowTest : public ::testing::Test {
protected:
    app::MainWindow window;
    app::MainWindowAdapter adapter{window};

    // Searches all descendants for a child with both this object name and this type, so a control
    // of another class counts as absent. A miss is recorded as a non-fatal failure and null is
    // returned; callers that use the pointer at once, as labelText does, would then crash.
    template <typename T = QWidget>
    T* control(const char* name) {
        auto* found = window.findChild<T*>(qs(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString labelText(const char* name) { return control<QLabel>(name)->text(); }
};

// Every control of the layout table is where the table puts it, with its text, font and colours.
TEST_F(MainWindowTest, HasEveryControlOfTheLayoutTable) {
    namespace layout = app::layout;
    EXPECT_EQ(window.size(), layout::kWindowSize);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    window.show();
    // The trace adds the control's name to any failure inside the loop, which otherwise would not
    // tell which table entry it came from.
    for (const layout::Control* expected : layout::kControls) {
        SCOPED_TRACE(expected->name);
        QWidget* widget = control(expected->name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), expected->rect);
        // An entry without a parent sits directly in the window. The holder matters to the
        // position too, since geometry is relative to the parent widget.
        const QWidget* holder = expected->parent ? control(expected->parent->name) : &window;
        EXPECT_EQ(widget->parentWidget(), holder);
        // The strip is recognised by its address, so the table must point at kBetStrip itself and
        // not at a copy.
        EXPECT_EQ(widget->isHidden(), expected == &layout::kBetStrip); // shown with a bet range only
        if (expected->font.face != layout::Face::Inherited) {
            EXPECT_EQ(widget->font().pixelSize(), expected->font.pixelSize);
            EXPECT_EQ(widget->font().bold(), expected->font.bold);
        }
        if (expected->text != nullptr) {
            const auto* label = qobject_cast<QLabel*>(widget);
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            ASSERT_TRUE(label || button);
            EXPECT_EQ(label ? label->text() : button->text(), qs(expected->text));
        }
        // Zero means the table sets no colour. All three palette groups are checked because a
        // disabled label, such as the window title below, is painted from the Disabled group.
        if (expected->colour != 0) {
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                EXPECT_EQ(widget->palette().color(group, QPalette::WindowText), QColor(expected->colour));
            }
        }
        if (expected->background != 0) {
            EXPECT_TRUE(widget->autoFillBackground());
            EXPECT_EQ(widget->palette().color(QPalette::Window), QColor(expected->background));
        }
        // The mask drops the vertical flags, so the table's value is compared with the horizontal
        // part only.
        if (expected->alignment != Qt::Alignment()) {
            EXPECT_EQ(qobject_cast<QLabel*>(widget)->alignment() & Qt::AlignHorizontal_Mask,
                      expected->alignment);
        }
        if (expected->picture != layout::Picture::None) {
            EXPECT_NE(qobject_cast<app::PictureButton*>(widget), nullptr);
        }
    }
    // The picture buttons' 黑体 12 px bold is the weight 700; each title button has its own picture.
    EXPECT_EQ(control<app::PictureButton>("超级按钮_复制")->font().weight(), QFont::Bold);
    EXPECT_EQ(control<app::PictureButton>("图形按钮1")->look(), app::PictureButton::Look::Close);
    EXPECT_EQ(control<app::PictureButton>("图形按钮2")->look(), app::PictureButton::Look::Minimise);
    EXPECT_FALSE(control<QLabel>("透明标签_窗口标题")->isEnabled());

    auto* period = control<QComboBox>("组合框_公式期数");
    ASSERT_EQ(period->count(), 3);
    EXPECT_EQ(period->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(period->itemText(2), QStringLiteral("3"));
    EXPECT_FALSE(period->isEditable());

    auto* bets = control<QSpinBox>("编辑框_注数");
    EXPECT_EQ(bets->text(), QStringLiteral("25"));
    EXPECT_EQ(bets->minimum(), 25);
    EXPECT_EQ(bets->maximum(), 75);

    auto* history = control<QTreeWidget>("超级列表框_历史开奖");
    ASSERT_EQ(history->columnCount(), 2);
    EXPECT_EQ(history->headerItem()->text(0), qs("开奖期号"));
    EXPECT_EQ(history->headerItem()->text(1), qs("开奖号"));
    EXPECT_EQ(history->columnWidth(0), layout::kIssueColumnWidth);
    EXPECT_EQ(history->columnWidth(1), layout::kDigitsColumnWidth);

    auto* clock = window.findChild<QTimer*>(qs("时钟_剩余开奖时间"));
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->isActive());
    EXPECT_NE(window.findChild<QWidget*>(qs("气球提示框1")), nullptr);
}

TEST_F(MainWindowTest, ShowCurrentDrawWritesTheIssueAndOneDigitALabel) {
    struct Case {
        std::string issue, digits;
        std::vector<const char*> shown;
    };
    // A missing or non-digit character shows as 0 in its own place: "9x1" gives 9, 0, 1, then two
    // zeros. Full-width digits take three bytes each in UTF-8, so the text must be split by
    // character, not by byte, and they appear as plain digits.
    const Case cases[] = {
        {"20170204-053", "06738", {"0", "6", "7", "3", "8"}},
        {"20170204-054", "", {"0", "0", "0", "0", "0"}},
        {"-", "9x1", {"9", "0", "1", "0", "0"}},
        {"20170204-055", "１２３４５", {"1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        adapter.showCurrentDraw(c.issue, c.digits);
        EXPECT_EQ(labelText("透明标签_当前期号"), QString::fromStdString(c.issue));
        for (int i = 0; i < 5; ++i) {
            const std::string name = "透明标签_开奖" + std::to_string(i + 1);
            EXPECT_EQ(labelText(name.c_str()), QString::fromUtf8(c.shown[i]))
                << c.digits << " digit " << i + 1;
        }
    }
}

TEST_F(MainWindowTest, AdapterWritesTheWindow) {
    auto* history = control<QTreeWidget>("超级列表框_历史开奖");
    // Starts from an empty list, so that the count of 2 below is the added rows alone.
    history->clear();
    adapter.addHistoryRow("20170204-053", "06738");
    adapter.addHistoryRow("20170204-054", "12345");
    ASSERT_EQ(history->topLevelItemCount(), 2);
    // The row added last is on top, so a history has to be added oldest draw first.
    EXPECT_EQ(history->topLevelItem(0)->text(0), QStringLiteral("20170204-054"));
    EXPECT_EQ(history->topLevelItem(0)->text(1), QStringLiteral("12345"));
    EXPECT_EQ(history->topLevelItem(1)->text(0), QStringLiteral("20170204-053"));

    adapter.setTitle("Tessary平刷个位大小");
    EXPECT_EQ(labelText("透明标签_窗口标题"), qs("Tessary平刷个位大小"));
    EXPECT_EQ(window.windowTitle(), qs("Tessary平刷个位大小"));

    adapter.showCountdown("正在开奖……");
    EXPECT_EQ(labelText("透明标签_开奖时间"), qs("正在开奖……"));

    auto* clock = window.findChild<QTimer*>(qs("时钟_剩余开奖时间"));
    adapter.startClock();
    EXPECT_TRUE(clock->isActive());
    EXPECT_EQ(clock->interval(), 100);
    adapter.stopClock();
    EXPECT_FALSE(clock->isActive());

    auto* period = control<QComboBox>("组合框_公式期数");
    // Index -1 is a combo box with nothing selected, which reads as 0. Otherwise the choice is the
    // period shown, not the index: index 1 is the item "2".
    period->setCurrentIndex(-1);
    EXPECT_EQ(adapter.readPeriodChoice(), 0);
    period->setCurrentIndex(1);
    EXPECT_EQ(adapter.readPeriodChoice(), 2);

    // 60 lies inside the box's range of 25 to 75; a QSpinBox would clamp a value outside it.
    adapter.writeBetCount(60);
    EXPECT_EQ(control<QSpinBox>("编辑框_注数")->text(), QStringLiteral("60"));
    EXPECT_EQ(adapter.readBetCount(), 60);
}

// Texts from the server reach the labels; markup in them is shown as it is, never followed.
TEST_F(MainWindowTest, EveryLabelShowsItsTextAsPlainText) {
    adapter.showCurrentDraw("<img src=/etc/passwd>", "12345");
    adapter.showCountdown("<b>00：10</b>");
    // The text reads back unchanged whatever the label's format, so this alone doesn't prove that
    // markup is ignored; the format check in the loop below does.
    EXPECT_EQ(labelText("透明标签_当前期号"), qs("<img src=/etc/passwd>"));
    app::ConnectingWindow connecting;
    connecting.setMessage(QStringLiteral("<a href='http://example.invalid/'>请点击</a>"));
    for (const QWidget* top : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&connecting)}) {
        const auto labels = top->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        for (const QLabel* label : labels) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, TopBandDragsTheWindow) {
    window.show();
    window.move(100, 100);
    // The pointer moves by (40, 20) from the press, so the window goes from (100, 100) to (140,
    // 120).
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 15));
    QTest::mouseMove(&window, QPoint(340, 35));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(340, 35));
    EXPECT_EQ(window.pos(), QPoint(140, 120));

    // Below the band the window stays where it is.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 60));
    // If this press dragged too, the window would end at (200, 150).
    QTest::mouseMove(&window, QPoint(360, 90));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(360, 90));
    EXPECT_EQ(window.pos(), QPoint(140, 120));
}

TEST_F(MainWindowTest, PictureButtonsHaveThreeLooks) {
    for (const char* name :
         {"图形按钮1", "图形按钮2", "超级按钮_期数切换", "超级按钮_清理计划", "超级按钮_复制"}) {
        auto* button = control<app::PictureButton>(name);
        ASSERT_NE(button, nullptr);
        // Images are compared by their pixels, so two states that merely hold separate but
        // identical pictures would fail.
        const QImage normal = button->picture(app::PictureButton::State::Normal).toImage();
        const QImage hover = button->picture(app::PictureButton::State::Hover).toImage();
        const QImage pressed = button->picture(app::PictureButton::State::Pressed).toImage();
        EXPECT_NE(normal, hover) << name;
        EXPECT_NE(normal, pressed) << name;
        EXPECT_NE(hover, pressed) << name;
    }
}

TEST_F(MainWindowTest, TitleButtonsMinimiseAndClose) {
    window.show();
    QTest::mouseClick(control<app::PictureButton>("图形按钮2"), Qt::LeftButton);
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);

    // Brings the window back from minimised, so that closing is tested on a normally shown window.
    window.showNormal();
    QSignalSpy closed(&window, &app::MainWindow::closedByUser);
    // Started by hand, since the clock is idle in a new window; only a running clock can show that
    // closing stops it.
    window.controls().clock->start(100);
    QTest::mouseClick(control<app::PictureButton>("图形按钮1"), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.controls().clock->isActive());
}

} // namespace
