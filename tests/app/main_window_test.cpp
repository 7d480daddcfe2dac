/*
 * Builds the real main window and drives it in two ways: through its adapter, whose writes are
 * then read back from the widgets, and through simulated mouse input on the window itself. Widgets
 * are looked up by object name, so those names are part of what is tested, and renaming one in the
 * window breaks the tests here. The first tests pin the state of a fresh window, with its
 * geometry, texts, fonts and start values; the later ones change it and check the result. Each
 * test has a window of its own, so nothing carries over between them.
 */
#include "app/connecting_window.h"
#include "app/main_window.h"
#include "app/main_window_adapter.h"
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

// The tables and lookups hold names and texts as UTF-8 char strings, which become QStrings here.
QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class MainWindowTest : public ::testing::Test {
protected:
    // Declared before the adapter, which is built on a reference to it and is destroyed first.
    app::MainWindow window;
    app::MainWindowAdapter adapter{window};

    // Finds a child at any depth by object name and type; a name that exists with another type
    // also gives nullptr. EXPECT_NE records the failure but does not end the test, so a caller
    // that wants to stop there adds its own ASSERT_NE. The default type suits tables that mix
    // kinds of widget.
    template <typename T = QWidget>
    T* control(const char* name) {
        auto* found = window.findChild<T*>(qs(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString labelText(const char* name) { return control<QLabel>(name)->text(); }
};

TEST_F(MainWindowTest, HasEveryControlWhereTheDesignPutsIt) {
    EXPECT_EQ(window.size(), QSize(1000, 749));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);

    // One row for each control. The geometry counts from the corner of the control's parent, not
    // of the window, so small coordinates may belong to a control inside a panel.
    struct Expected {
        const char* name;
        QRect geometry;
        const char* text; // nullptr: not a text control
        bool hiddenAtStart = false;
    };
    const Expected controls[] = {
        {"透明标签_窗口标题", {9, 4, 806, 24}, "Norvale重庆时时彩计划全能版"},
        {"图形按钮2", {944, 0, 28, 33}, nullptr},
        {"图形按钮1", {972, 0, 28, 33}, nullptr},
        {"透明标签1", {7, 37, 83, 32}, "实时开奖"},
        {"透明标签_当前期号", {14, 108, 154, 16}, "当前期号:00000000-00"},
        {"透明标签_开奖1", {193, 99, 27, 28}, "0"},
        {"透明标签_开奖2", {253, 99, 27, 28}, "0"},
        {"透明标签_开奖3", {313, 99, 27, 28}, "0"},
        {"透明标签_开奖4", {373, 99, 27, 28}, "0"},
        {"透明标签_开奖5", {433, 99, 27, 28}, "0"},
        {"透明标签17", {50, 170, 115, 16}, "开奖剩余时间："},
        {"透明标签_开奖时间", {184, 166, 152, 24}, "00：00：00"},
        {"画板_期数设置", {332, 222, 186, 32}, nullptr},
        {"透明标签7", {12, 4, 77, 24}, "公式期数设置"},
        {"组合框_公式期数", {89, 5, 40, 20}, nullptr},
        {"超级按钮_期数切换", {128, 0, 57, 31}, nullptr},
        {"画板1", {5, 272, 531, 60}, nullptr, true},
        {"多功能条1", {19, 24, 368, 16}, nullptr},
        {"编辑框_注数", {392, 23, 32, 19}, nullptr},
        {"透明标签5", {443, 22, 17, 20}, "注"},
        {"按钮_修改注数", {457, 22, 60, 20}, nullptr},
        {"编辑框_计划", {5, 222, 530, 488}, nullptr},
        {"超级按钮_清理计划", {184, 710, 146, 34}, nullptr},
        {"超级按钮_复制", {457, 711, 57, 31}, nullptr},
        {"透明标签2", {546, 37, 182, 32}, "历史开奖"},
        {"标签1", {546, 69, 180, 25}, "     开奖期号        开奖号"},
        {"超级列表框_历史开奖", {546, 93, 180, 652}, nullptr},
        {"超文本浏览框1", {736, 42, 259, 702}, nullptr},
    };
    window.show();
    for (const auto& expected : controls) {
        QWidget* widget = control(expected.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), expected.geometry) << expected.name;
        // isHidden() tells whether the widget itself was hidden, whatever its parent's state, so a
        // control inside a hidden panel still counts as not hidden. isVisible() would be false for
        // it.
        EXPECT_EQ(widget->isHidden(), expected.hiddenAtStart) << expected.name;
        if (expected.text != nullptr) {
            // The cast gives nullptr for anything but a label, so only label rows may carry a
            // text; the captions of buttons are checked after the loop.
            EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), qs(expected.text)) << expected.name;
        }
    }

    EXPECT_EQ(control<app::PictureButton>("超级按钮_期数切换")->text(), qs("切换"));
    EXPECT_EQ(control<app::PictureButton>("超级按钮_清理计划")->text(), qs("清理计划并重新获取"));
    EXPECT_EQ(control<app::PictureButton>("超级按钮_复制")->text(), qs("复制"));
    EXPECT_EQ(control<QPushButton>("按钮_修改注数")->text(), qs("确认修改"));
    // The picture buttons' 黑体 12 px bold: the weight 700.
    for (const char* name : {"超级按钮_期数切换", "超级按钮_清理计划", "超级按钮_复制"}) {
        const QFont font = control<app::PictureButton>(name)->font();
        EXPECT_EQ(font.pixelSize(), 12) << name;
        EXPECT_EQ(font.weight(), QFont::Bold) << name;
    }
    EXPECT_FALSE(control<QLabel>("透明标签_窗口标题")->isEnabled());

    auto* period = control<QComboBox>("组合框_公式期数");
    ASSERT_EQ(period->count(), 3);
    EXPECT_EQ(period->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(period->itemText(2), QStringLiteral("3"));
    EXPECT_FALSE(period->isEditable());

    // The box starts at the lower end of its range, 25 to 75.
    auto* bets = control<QSpinBox>("编辑框_注数");
    EXPECT_EQ(bets->text(), QStringLiteral("25"));
    EXPECT_EQ(bets->minimum(), 25);
    EXPECT_EQ(bets->maximum(), 75);

    auto* history = control<QTreeWidget>("超级列表框_历史开奖");
    ASSERT_EQ(history->columnCount(), 2);
    EXPECT_EQ(history->headerItem()->text(0), qs("开奖期号"));
    EXPECT_EQ(history->headerItem()->text(1), qs("开奖号"));
    // The two columns take 162 of the list's 180 pixels.
    EXPECT_EQ(history->columnWidth(0), 100);
    EXPECT_EQ(history->columnWidth(1), 62);

    // A timer is no widget but still a named child of the window, so the same kind of lookup finds
    // it. It stays idle until the adapter starts it.
    auto* clock = window.findChild<QTimer*>(qs("时钟_剩余开奖时间"));
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->isActive());
    EXPECT_NE(window.findChild<QWidget*>(qs("气球提示框1")), nullptr);
}

TEST_F(MainWindowTest, LabelsCarryTheFontsAndColoursOfTheDesign) {
    struct Expected {
        const char* name;
        int pixelSize;
        bool bold;
        QColor colour;
        Qt::Alignment horizontal;
    };
    const Expected labels[] = {
        {"透明标签_窗口标题", 16, true, Qt::white, Qt::AlignLeft},
        {"透明标签1", 14, false, Qt::white, Qt::AlignHCenter},
        {"透明标签_当前期号", 14, false, Qt::black, Qt::AlignRight},
        {"透明标签_开奖3", 32, true, Qt::white, Qt::AlignHCenter},
        {"透明标签17", 14, false, Qt::black, Qt::AlignRight},
        {"透明标签_开奖时间", 19, true, QColor(0, 136, 255), Qt::AlignHCenter},
        {"透明标签7", 12, true, Qt::black, Qt::AlignLeft},
        {"透明标签2", 14, false, Qt::white, Qt::AlignHCenter},
    };
    for (const auto& expected : labels) {
        auto* label = control<QLabel>(expected.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->font().pixelSize(), expected.pixelSize) << expected.name;
        EXPECT_EQ(label->font().bold(), expected.bold) << expected.name;
        // A disabled label is painted from the Disabled group, and the window title is such a
        // label. The colour therefore has to be set in both groups, or the style's grey could show
        // instead.
        EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), expected.colour)
            << expected.name;
        EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), expected.colour)
            << expected.name;
        // The mask drops the vertical part of the alignment, which this table does not state.
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, expected.horizontal) << expected.name;
    }
    const QPalette titles = control<QLabel>("标签1")->palette();
    EXPECT_EQ(titles.color(QPalette::Window), QColor(234, 246, 255));
}

TEST_F(MainWindowTest, ShowCurrentDrawWritesTheIssueAndOneDigitALabel) {
    struct Case {
        std::string issue, digits;
        std::vector<const char*> shown;
    };
    // Five labels are filled whatever arrives. In "9x1" the x becomes 0 and the two missing places
    // become 0, giving 9 0 1 0 0. Full-width digits are shown as plain ones; each takes three
    // bytes in UTF-8, so the text has to be split by character, not by byte. The issue is written
    // as it comes, even "-".
    const Case cases[] = {
        {"20170204-053", "06738", {"0", "6", "7", "3", "8"}},
        {"20170204-054", "", {"0", "0", "0", "0", "0"}},
        {"-", "9x1", {"9", "0", "1", "0", "0"}},
        {"20170204-055", "１２３４５", {"1", "2", "3", "4", "5"}},
    };
    // The cases share one window, so the empty result also shows that the digits of 06738 before
    // it are overwritten.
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
    // Starts from an empty list, so that the count below covers just the two rows added.
    history->clear();
    adapter.addHistoryRow("20170204-053", "06738");
    adapter.addHistoryRow("20170204-054", "12345");
    ASSERT_EQ(history->topLevelItemCount(), 2);
    // A new row goes in at the top: rows added from oldest to newest end with the newest first.
    EXPECT_EQ(history->topLevelItem(0)->text(0), QStringLiteral("20170204-054"));
    EXPECT_EQ(history->topLevelItem(0)->text(1), QStringLiteral("12345"));
    EXPECT_EQ(history->topLevelItem(1)->text(0), QStringLiteral("20170204-053"));

    adapter.setTitle("Tessary平刷个位大小");
    // One call sets both titles: the label drawn inside the frameless window and the title the
    // system knows the window by.
    EXPECT_EQ(labelText("透明标签_窗口标题"), qs("Tessary平刷个位大小"));
    EXPECT_EQ(window.windowTitle(), qs("Tessary平刷个位大小"));

    adapter.showCountdown("正在开奖……");
    EXPECT_EQ(labelText("透明标签_开奖时间"), qs("正在开奖……"));

    auto* clock = window.findChild<QTimer*>(qs("时钟_剩余开奖时间"));
    adapter.startClock();
    EXPECT_TRUE(clock->isActive());
    // In milliseconds: ten ticks a second.
    EXPECT_EQ(clock->interval(), 100);
    adapter.stopClock();
    EXPECT_FALSE(clock->isActive());

    auto* period = control<QComboBox>("组合框_公式期数");
    // No selection reads as 0. Otherwise the choice is the index plus one, which is also the
    // item's text: index 1 gives 2.
    period->setCurrentIndex(-1);
    EXPECT_EQ(adapter.readPeriodChoice(), 0);
    period->setCurrentIndex(1);
    EXPECT_EQ(adapter.readPeriodChoice(), 2);

    // 60 lies inside the box's range; a QSpinBox would pull a value outside 25 to 75 to the nearer
    // end.
    adapter.writeBetCount(60);
    EXPECT_EQ(control<QSpinBox>("编辑框_注数")->text(), QStringLiteral("60"));
    EXPECT_EQ(adapter.readBetCount(), 60);
}

// Texts from the server reach the labels; markup in them is shown as it is, never followed.
TEST_F(MainWindowTest, EveryLabelShowsItsTextAsPlainText) {
    adapter.showCurrentDraw("<img src=/etc/passwd>", "12345");
    adapter.showCountdown("<b>00：10</b>");
    // text() returns the string unchanged even when a label renders it as markup, so this alone
    // proves little; the check of textFormat() below is the one that counts.
    EXPECT_EQ(labelText("透明标签_当前期号"), qs("<img src=/etc/passwd>"));
    app::ConnectingWindow connecting;
    connecting.setMessage(QStringLiteral("<a href='http://example.invalid/'>请点击</a>"));
    // The connecting window is a top-level window of its own, so a search from the main window
    // would not reach its labels.
    for (const QWidget* top : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&connecting)}) {
        const auto labels = top->findChildren<QLabel*>();
        // Without this an empty search would pass with no label checked.
        ASSERT_FALSE(labels.isEmpty());
        for (const QLabel* label : labels) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, TopBandDragsTheWindow) {
    window.show();
    window.move(100, 100);
    // Positions are relative to the window. From (300, 15) to (340, 35) is 40 right and 20 down,
    // which takes the window from (100, 100) to (140, 120).
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 15));
    QTest::mouseMove(&window, QPoint(340, 35));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(340, 35));
    EXPECT_EQ(window.pos(), QPoint(140, 120));

    // Below the band the window stays where it is.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 60));
    // Had this press at y = 60 started a drag, the window would end at (200, 150).
    QTest::mouseMove(&window, QPoint(360, 90));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(360, 90));
    EXPECT_EQ(window.pos(), QPoint(140, 120));
}

TEST_F(MainWindowTest, PictureButtonsHaveThreeLooks) {
    for (const char* name :
         {"图形按钮1", "图形按钮2", "超级按钮_期数切换", "超级按钮_清理计划", "超级按钮_复制"}) {
        auto* button = control<app::PictureButton>(name);
        ASSERT_NE(button, nullptr);
        // Compared as images, since QPixmap has no comparison of contents. All three pairs are
        // checked, so no two states may share a picture.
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
    // The window state is a set of flags, so the one bit is tested rather than the whole value.
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);

    window.showNormal();
    // A spy records only what is emitted after it is made, so it has to exist before the click.
    QSignalSpy closed(&window, &app::MainWindow::closedByUser);
    // The clock of a fresh window is idle, so it is started by hand; otherwise the last check
    // would hold even if closing did not stop it.
    window.controls().clock->start(100);
    QTest::mouseClick(control<app::PictureButton>("图形按钮1"), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.controls().clock->isActive());
}

} // namespace
