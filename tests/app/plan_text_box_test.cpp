/*
 * Checks that the plan text box gives back its text exactly as set, that editing keys leave it
 * alone and that a selection can still be copied. Each test starts from a shown, focused box
 * holding two CRLF lines, compared through planText() for the original bytes and toPlainText() for
 * the text as displayed.
 */
#include "app/plan_text_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const std::string kPlan = "053→055期 后一大小【大】 054-06738→中\r\n055→057期 后一大小【小】 等开\r\n";

class PlanTextBoxTest : public ::testing::Test {
protected:
    PlanTextBoxTest() {
        box.resize(530, 488);
        box.show();
        box.setPlanText(kPlan);
        box.setFocus();
    }
    app::PlanTextBox box;
};

TEST_F(PlanTextBoxTest, KeepsTheTextAsWrittenWithTheCaretAtTheEnd) {
    EXPECT_EQ(box.planText(), kPlan);
    EXPECT_EQ(box.toPlainText().count(u'\n'), 2);
    EXPECT_FALSE(box.toPlainText().contains(u'\r'));
    EXPECT_TRUE(box.textCursor().atEnd());
}

TEST_F(PlanTextBoxTest, NothingTheUserDoesChangesTheText) {
    const QString shown = box.toPlainText();
    // Gives Ctrl+V something to paste; with an empty clipboard the test would pass even for a box
    // that accepts pastes.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(&box, QStringLiteral("abc"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), shown);
    EXPECT_EQ(box.planText(), kPlan);
    EXPECT_EQ(box.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(PlanTextBoxTest, CopyAndCutBothCopyTheSelection) {
    const QString shown = box.toPlainText();
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("053"));

    // Position 3 is the arrow, so 4 to 7 selects 055. A text other than the one just copied shows
    // that Ctrl+X filled the clipboard itself.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("055"));
    EXPECT_EQ(box.toPlainText(), shown);
}

} // namespace
