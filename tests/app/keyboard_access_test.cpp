// The main window for keyboard users and screen readers: every control's Chinese name and role read
// through Qt's accessibility interface, the draw and the countdown read as they change, the Tab key's
// order, the ring that shows the focus, and the window's keys.
#include "app/connecting_window.h"
#include "app/focus_ring.h"
#include "app/main_window.h"
#include "app/main_window_adapter.h"
#include "app/main_window_layout.h"
#include "app/picture_button.h"
#include "app/plan_text_box.h"
#include "tests/support/qt/qt_wait.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

namespace layout = app::layout;

// The layout table's names and the literals here are UTF-8 bytes, while object names and
// accessible texts are QStrings, so each comparison goes through this conversion.
QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Qt keeps the interface in its own cache and owns it, so callers use it at once and never delete
// it.
QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(interface, nullptr);
    return interface;
}

QString spokenName(QObject* object) {
    return accessible(object)->text(QAccessible::Name);
}

// One character from U+4E00 to U+9FFF is enough: "第20270103-060期" passes on 第, whereas "00：25"
// alone does not, because the full-width colon is U+FF1A.
bool hasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

class KeyboardAccess : public ::testing::Test {
protected:
    // Qt gives the keyboard focus only to widgets of the active window. Unless the activation is
    // waited for, focusWidget() can be null and the key presses go nowhere; when the wait fails,
    // the ASSERT keeps the test body from running.
    void SetUp() override {
        adapter.setTitle("Tessary平刷个位大小");
        adapter.showWindow();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A control's name in the layout table is also its widget's object name. focusedControl()
    // relies on the same match in the other direction.
    QWidget* control(const layout::Control& control) {
        auto* found = window.findChild<QWidget*>(qs(control.name));
        EXPECT_NE(found, nullptr) << control.name;
        return found;
    }
    // The control of the table that holds the keyboard focus now (the focus may sit in a child of it).
    const layout::Control* focusedControl() {
        // Climbs from the focused widget through its parents, so the innermost widget listed in
        // the table wins: focus in an inner child of a control counts as that control, not as the
        // panel around it.
        for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
             widget = widget->parentWidget()) {
            for (const layout::Control* candidate : layout::kControls) {
                if (widget->objectName() == qs(candidate->name)) {
                    return candidate;
                }
            }
        }
        // Null means either that nothing has the focus or that neither the focused widget nor a
        // parent of it is in the table.
        return nullptr;
    }

    // Declared before the adapter, which is built on a reference to it; members are destroyed in
    // reverse, so the window also outlives the adapter.
    app::MainWindow window;
    app::MainWindowAdapter adapter{window};
};

TEST_F(KeyboardAccess, TheWindowIsAFrameWithItsTitleAndItsPanelsAreNamedGroups) {
    QAccessibleInterface* frame = accessible(&window);
    EXPECT_EQ(frame->role(), QAccessible::Window); // a frame to the desktop's screen reader, not a filler
    EXPECT_EQ(frame->text(QAccessible::Name), qs("Tessary平刷个位大小"));
    for (const layout::Control* panel : {&layout::kPeriodPanel, &layout::kBetStrip}) {
        EXPECT_EQ(accessible(control(*panel))->role(), QAccessible::Grouping) << panel->name;
        EXPECT_EQ(spokenName(control(*panel)), qs(panel->spokenName));
    }

    app::ConnectingWindow connecting;
    connecting.setCloseRequestHandler([] {});
    connecting.setMessage(qs("正在连接服务器……"));
    EXPECT_EQ(accessible(&connecting)->role(), QAccessible::Window);
    EXPECT_EQ(spokenName(&connecting), qs("正在连接服务器……"));
}

TEST_F(KeyboardAccess, EveryControlHasAChineseNameAndTheRoleOfWhatItIs) {
    for (const layout::Control* each : layout::kControls) {
        SCOPED_TRACE(each->name);
        QWidget* widget = control(*each);
        QAccessibleInterface* interface = accessible(widget);
        // A box's name is its value where the desktop reads it with its label (below).
        if (each != &layout::kPeriodChoice) {
            EXPECT_TRUE(hasChinese(interface->text(QAccessible::Name)))
                << interface->text(QAccessible::Name).toStdString();
        }
        // Where the table gives no spoken name, the check for Chinese above is the only demand on
        // the name.
        if (each->spokenName != nullptr && each != &layout::kPeriodChoice) {
            EXPECT_EQ(interface->text(QAccessible::Name), qs(each->spokenName));
        }
        if (each->description != nullptr) {
            EXPECT_EQ(interface->text(QAccessible::Description), qs(each->description));
        }
        if (each->picture != layout::Picture::None || each == &layout::kApplyBetCount) {
            EXPECT_EQ(interface->role(), QAccessible::Button);
        }
    }
    // The loop compares the widgets with the table they share, so a wrong wording in the table
    // would pass there. These literals pin the wording itself.
    EXPECT_EQ(spokenName(control(layout::kMinimise)), qs("最小化"));
    EXPECT_EQ(spokenName(control(layout::kClose)), qs("关闭"));
    EXPECT_EQ(spokenName(control(layout::kClearPlan)), qs("清理计划并重新获取"));
    EXPECT_EQ(accessible(control(layout::kPlanText))->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible(control(layout::kHistory))->role(), QAccessible::Tree);
    EXPECT_EQ(accessible(control(layout::kBetSlider))->role(), QAccessible::Slider);

    // The period box is read with its caption, 公式期数设置, which labels it.
    QAccessibleInterface* period = accessible(control(layout::kPeriodChoice));
    EXPECT_EQ(period->role(), QAccessible::ComboBox);
    const auto labels = period->relations(QAccessible::Label);
    // Exactly one label: a second would make the caption ambiguous, and with none front() below
    // would have nothing to return.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), control(layout::kPeriodCaption));
    EXPECT_EQ(labels.front().first->text(QAccessible::Name), qs("公式期数设置"));
}

TEST_F(KeyboardAccess, TheDrawIsReadAsOneAndTheCountdownWithItsCaptionAsTheyChange) {
    adapter.showCurrentDraw("20270103-060", "12719");
    // The digits are set apart by spaces, so "12719" is read digit by digit and not as one number.
    EXPECT_EQ(spokenName(control(layout::kCurrentIssue)), qs("第20270103-060期 开奖号码 1 2 7 1 9"));
    const char* const places[] = {"万位 1", "千位 2", "百位 7", "十位 1", "个位 9"};
    for (size_t i = 0; i < layout::kDigits.size(); ++i) {
        EXPECT_EQ(spokenName(control(layout::kDigits[i])), qs(places[i]));
    }
    // An empty result is read as five zeros, and the digits of the draw before must not linger.
    adapter.showCurrentDraw("20270103-061", "");
    EXPECT_EQ(spokenName(control(layout::kCurrentIssue)), qs("第20270103-061期 开奖号码 0 0 0 0 0"));

    adapter.showCountdown("00：25");
    EXPECT_EQ(spokenName(control(layout::kCountdown)), qs("开奖剩余时间 00：25"));
    adapter.showCountdown("正在开奖……");
    EXPECT_EQ(spokenName(control(layout::kCountdown)), qs("开奖剩余时间 正在开奖……"));
}

// One control after another, as one reads: the next in a column to the right, or below, or on the same
// row (the two beside each other) to the right. Read where the controls stand now in the window.
void expectReadingOrder(const app::MainWindow& window, const std::vector<const layout::Control*>& order) {
    // Controls can have different parents, so their own geometry() values are not comparable; all
    // are mapped to the window's coordinates first.
    const auto placed = [&](const layout::Control* control) {
        const auto* widget = window.findChild<QWidget*>(qs(control->name));
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    const int historyLeft = placed(&layout::kHistory).left();
    const int webLeft = placed(&layout::kWebPanel).left();
    // The centre of a control decides its column: 0 left of the history's left edge, 1 from there
    // to the web panel's, 2 beyond.
    const auto column = [&](const QRect& area) {
        const int x = area.center().x();
        return x < historyLeft ? 0 : x < webLeft ? 1 : 2;
    };
    for (size_t i = 1; i < order.size(); ++i) {
        const QRect before = placed(order[i - 1]);
        const QRect after = placed(order[i]);
        // Two controls share a row when their vertical spans overlap: 10 to 29 and 25 to 44 do, so
        // left decides; 10 to 29 and 30 to 49 only touch, so top decides.
        const bool sameRow = before.top() <= after.bottom() && after.top() <= before.bottom();
        const bool readOn = column(after) > column(before) ||
                            (column(after) == column(before) &&
                             (sameRow ? after.left() > before.left() : after.top() > before.top()));
        EXPECT_TRUE(readOn) << order[i - 1]->name << " then " << order[i]->name;
    }
}

// Tab from the first control to the web panel; the ring is round each control as it takes the focus.
TEST_F(KeyboardAccess, TabGoesLeftToRightTopToBottomAndTheRingShowsTheFocus) {
    // The order of the two passes matters: both use the same window, and the strip is not hidden
    // again once shown.
    for (const bool withBetStrip : {false, true}) {
        SCOPED_TRACE(withBetStrip ? "with the bet-count strip" : "without the strip");
        if (withBetStrip) {
            window.showBetStrip();
        }
        QWidget* first = control(withBetStrip ? layout::kBetSlider : layout::kPlanText);
        first->setFocus(Qt::TabFocusReason);
        std::vector<const layout::Control*> order;
        // The limit ends the walk if Tab goes round without ever reaching the web panel.
        for (int presses = 0; presses < 12; ++presses) {
            const layout::Control* focused = focusedControl();
            ASSERT_NE(focused, nullptr);
            order.push_back(focused);
            QWidget* widget = control(*focused);
            const app::FocusRing* ring = window.controls().focusRing;
            EXPECT_TRUE(ring->isVisible()) << focused->name;
            // The ring has to be a sibling of the control, since the geometries compared next mean
            // the same place only under a common parent.
            EXPECT_EQ(ring->parentWidget(), widget->parentWidget()) << focused->name;
            EXPECT_EQ(ring->geometry(), widget->geometry()) << focused->name;
            // The web panel is recorded and its ring checked before the walk stops, so no Tab is
            // sent into the page.
            if (focused == &layout::kWebPanel) {
                break;
            }
            // The key goes to the widget that really has the focus, which may be a child of the
            // control found.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        std::vector<const layout::Control*> expected;
        for (const layout::Control* each : layout::kTabOrder) {
            if (withBetStrip || each->parent != &layout::kBetStrip) {
                expected.push_back(each);
            }
        }
        EXPECT_EQ(order, expected);
        // The comparison above proves that Tab follows the table; this proves that the table
        // itself follows the places on screen.
        expectReadingOrder(window, order);
    }
}

TEST_F(KeyboardAccess, TheFocusRingIsDrawnOnThePictureButtons) {
    QWidget* copy = control(layout::kCopyPlan);
    const QRect area = copy->geometry();
    // Grabbed before the button takes the focus, as the picture without a ring to compare with.
    const QImage plain = window.grab(area).toImage();
    copy->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window.controls().focusRing->isVisible(); }));
    // Visible is not enough: a ring lying beneath the picture would count as visible yet leave
    // these pixels unchanged.
    EXPECT_NE(window.grab(area).toImage(), plain);
    control(layout::kPlanText)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(window.controls().focusRing->control(), control(layout::kPlanText));
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    EXPECT_FALSE(window.controls().focusRing->isVisible());
}

TEST_F(KeyboardAccess, TheWindowsKeysCopyRebuildMinimiseAndQuit) {
    int copies = 0;
    int rebuilds = 0;
    adapter.connectHandlers({.copyPlan = [&] { ++copies; }, .clearAndRebuild = [&] { ++rebuilds; }});
    auto* plan = window.controls().planText;
    plan->setPlanText("001→003期 后一大小【大】 等开\r\n");
    // The keys are sent to the text box on purpose, because it has a Ctrl+C of its own that the
    // window's key must work alongside.
    plan->setFocus();

    QTest::keyClick(plan, Qt::Key_F5);
    EXPECT_EQ(rebuilds, 1); // as 清理计划并重新获取
    QTest::keyClick(plan, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1); // nothing selected: the whole plan, as 复制

    // Something selected: that, and not the whole plan.
    QTextCursor cursor = plan->textCursor();
    cursor.setPosition(0);
    // Keeping the anchor at 0 while moving to 3 selects the first three characters, "001".
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    plan->setTextCursor(cursor);
    QTest::keyClick(plan, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    // The test's copy handler only counts, so this text can only have come from the box's own copy
    // of the selection.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("001"));

    QTest::keyClick(plan, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    // The window must be restored and active again before Ctrl+Q, as shortcuts do not fire in a
    // minimised window.
    window.showNormal();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The spy records only signals sent after it is made, so it has to stand before the key press.
    QSignalSpy closed(&window, &app::MainWindow::closedByUser);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
