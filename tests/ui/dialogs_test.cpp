// The message-box seam: the scripted and transcript forms the tests and unattended runs use, and the
// real boxes on the offscreen platform.
#include "tests/support/qt/qt_wait.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/message_boxes.h"
#include "ui/qt_translations.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace ui {
namespace {

// Answers form a queue that questions of all three kinds draw from in order, while a plain message
// takes none. So the first false goes to askRetryCancel, the true to askOkCancel and the last
// false to askRetryQuit.
TEST(ScriptedDialogs, RecordsEachKindAndAnswersFromTheScript) {
    ScriptedDialogs dialogs;
    int userActions = 0;
    dialogs.setNextAnswer(false);
    // The action belongs to its answer and runs when that answer is given, not when it is queued:
    // the counter is still 0 after the first question and 1 after the second.
    dialogs.setNextAnswer(true, [&] { ++userActions; });
    dialogs.setNextAnswer(false);
    dialogs.showMessage("one");
    EXPECT_FALSE(dialogs.askRetryCancel("retry?"));
    EXPECT_EQ(userActions, 0);
    EXPECT_TRUE(dialogs.askOkCancel("ok?"));
    EXPECT_EQ(userActions, 1);
    EXPECT_FALSE(dialogs.askRetryQuit("retry or quit?"));
    EXPECT_TRUE(dialogs.askOkCancel("again?")); // the script has run out: OK
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"one"});
    // Each kind of question has its own list, and the one answered without a script is recorded
    // like the others.
    EXPECT_EQ(dialogs.questions(), (std::vector<std::string>{"ok?", "again?"}));
    EXPECT_EQ(dialogs.retryQuestions(), std::vector<std::string>{"retry?"});
    EXPECT_EQ(dialogs.retryQuitQuestions(), std::vector<std::string>{"retry or quit?"});
    dialogs.clear();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_TRUE(dialogs.retryQuestions().empty());
    EXPECT_TRUE(dialogs.retryQuitQuestions().empty());
}

// With nobody there to click, OK/Cancel questions are accepted and both retry questions declined,
// so an unattended run cannot loop on a failure.
TEST(TranscriptDialogs, WritesEveryBoxAndNeverRetries) {
    testsupport::TempDir temp;
    const std::string path = temp.file("messages.txt");
    TranscriptDialogs dialogs(path);
    dialogs.showMessage("第一\r\n行");
    EXPECT_TRUE(dialogs.askOkCancel("更新？"));
    EXPECT_FALSE(dialogs.askRetryCancel("重试？"));
    EXPECT_FALSE(dialogs.askRetryQuit("连接失败"));
    // The CR LF inside a text is kept as it came, and each box's text ends with a single LF.
    EXPECT_EQ(testsupport::readFile(path), "第一\r\n行\n更新？\n重试？\n连接失败\n");
}

// One row of the table below: the buttons asked for, those the box must show, the one to click and
// the answer show() must return for it.
struct BoxCase {
    const char* name;
    Buttons buttons;
    // Listed in ascending order of the enum's values, because it is compared with the keys of a
    // std::map: Ok before Cancel, Retry before Cancel and before Close.
    std::vector<QMessageBox::StandardButton> shown;
    QMessageBox::StandardButton clicked;
    bool answer;
};

using ButtonTexts = std::map<QMessageBox::StandardButton, std::string>;

// Shows a real box and answers it with the given button once it is up; `onShown` reads the box first.
bool showAndClick(Buttons buttons, const std::string& text, QMessageBox::StandardButton clicked,
                  const std::function<void(QMessageBox&)>& onShown) {
    // show() returns only once the box is answered, so the click has to come from a timer started
    // beforehand, which fires while the box waits for the user.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box is not up yet; the timer repeats, so the next tick looks again.
        if (box == nullptr) {
            return;
        }
        // Stopped first, so that no later tick handles the box a second time.
        answerer.stop();
        onShown(*box);
        // The box has to contain this button: button() gives null for one it does not show.
        box->button(clicked)->click();
    });
    answerer.start(5);
    MessageBoxDialogs dialogs;
    return dialogs.show(buttons, text);
}

// Keyed by the standard button rather than by position, so the result does not depend on how the
// platform's style arranges the buttons.
ButtonTexts buttonTexts(QMessageBox& box) {
    ButtonTexts texts;
    for (QAbstractButton* button : box.buttons()) {
        texts[box.standardButton(button)] = button->text().toStdString();
    }
    return texts;
}

const std::string kOk = "确定";
const std::string kCancel = "取消";
const std::string kRetry = "重试";
const std::string kQuit = "退出";

// Cancel falls to the default, and so would an unexpected button; the comparison of the shown
// buttons catches that one.
std::string expectedName(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return kOk;
    case QMessageBox::Retry:
        return kRetry;
    case QMessageBox::Close:
        return kQuit;
    default:
        return kCancel;
    }
}

// GoogleTest finds this by argument-dependent lookup and names the row in its output; otherwise it
// would print the bytes of the struct.
void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.name;
}

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The real box: caption, buttons named in Chinese, and plain text with CR LF as line breaks, answered
// by a click.
TEST_P(MessageBoxTest, ShowsThePlainTextAndTellsTheClick) {
    const BoxCase& c = GetParam();
    QString caption;
    QString text;
    // This and the role start at values the checks below refuse, so a callback that never ran
    // cannot pass unnoticed.
    Qt::TextFormat format = Qt::AutoText;
    Qt::WindowFlags flags;
    QAccessible::Role role = QAccessible::NoRole;
    ButtonTexts texts;
    // Everything is copied out while the box is up, as it may be gone once show() returns. The
    // text holds both a CR LF, which must become a single LF, and tags, which must stay visible as
    // typed.
    const bool answer = showAndClick(c.buttons, "第一行\r\n<b>第二行</b>", c.clicked, [&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        format = box.textFormat();
        flags = box.windowFlags();
        role = QAccessible::queryAccessibleInterface(&box)->role();
        texts = buttonTexts(box);
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(caption, QString::fromUtf8("信息："));
    EXPECT_EQ(text, QString::fromUtf8("第一行\n<b>第二行</b>"));
    EXPECT_EQ(format, Qt::PlainText);
    // A dialog, above the client, with its own flags only: none for a minimise or maximise button.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    // This hint switches off the title bar's default set of buttons, leaving only those asked for.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(role == QAccessible::Dialog || role == QAccessible::AlertMessage) << role;
    std::vector<QMessageBox::StandardButton> shown;
    // The map is walked in the order of the enum's values, the same order the rows use.
    for (const auto& [button, name] : texts) {
        shown.push_back(button);
        EXPECT_EQ(name, expectedName(button));
    }
    EXPECT_EQ(shown, c.shown);
}

// Every button of each of the four kinds of box is clicked in one row. The name becomes the end of
// the test's own name, as in Buttons/MessageBoxTest.ShowsThePlainTextAndTellsTheClick/OkCancelOk,
// so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageBoxTest,
    ::testing::Values(
        BoxCase{"Ok", Buttons::Ok, {QMessageBox::Ok}, QMessageBox::Ok, true},
        BoxCase{
            "OkCancelOk", Buttons::OkCancel, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok, true},
        BoxCase{"OkCancelCancel",
                Buttons::OkCancel,
                {QMessageBox::Ok, QMessageBox::Cancel},
                QMessageBox::Cancel,
                false},
        BoxCase{"RetryCancelRetry",
                Buttons::RetryCancel,
                {QMessageBox::Retry, QMessageBox::Cancel},
                QMessageBox::Retry,
                true},
        BoxCase{"RetryCancelCancel",
                Buttons::RetryCancel,
                {QMessageBox::Retry, QMessageBox::Cancel},
                QMessageBox::Cancel,
                false},
        BoxCase{"RetryQuitRetry",
                Buttons::RetryQuit,
                {QMessageBox::Retry, QMessageBox::Close},
                QMessageBox::Retry,
                true},
        BoxCase{"RetryQuitQuit",
                Buttons::RetryQuit,
                {QMessageBox::Retry, QMessageBox::Close},
                QMessageBox::Close,
                false}),
    [](const auto& test) { return std::string(test.param.name); });

// Escape, as the window's close button, leaves a failure that ends the program: it answers 退出.
TEST(MessageBox, EscapeAnswersQuit) {
    // showAndClick() answers through a button, so this test has its own timer that sends the key
    // to the box itself.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            answerer.stop();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    answerer.start(5);
    MessageBoxDialogs dialogs;
    // False is also what a click on 退出 gives in the table above.
    EXPECT_FALSE(dialogs.askRetryQuit("连接失败"));
}

// With Qt's own Chinese texts loaded the whole program speaks Chinese (an edit box's context menu
// here), and the boxes' buttons keep the program's names.
TEST(QtChinese, LoadsQtsTextsAndTheBoxesKeepTheirButtons) {
    QTranslator* translator = installQtChinese(*QCoreApplication::instance());
    if (translator == nullptr) {
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are not installed";
    }
    // Declared before the edit box and the menu, so it is destroyed after them and the translation
    // lasts as long as they do.
    const std::unique_ptr<QTranslator> owned(translator); // deleting it takes it out again
    QLineEdit edit;
    // The menu belongs to the caller. It is created after the translator was installed, because
    // its texts are translated as it is built.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries << action->text();
    }
    // A substring match, since an entry's text can carry a mnemonic or a shortcut besides its
    // name.
    EXPECT_EQ(entries.filter(QString::fromUtf8("复制")).size(), 1) << entries.join(u'|').toStdString();

    ButtonTexts texts;
    showAndClick(Buttons::OkCancel, "更新？", QMessageBox::Ok,
                 [&](QMessageBox& box) { texts = buttonTexts(box); });
    // Comparing whole maps also rules out an extra button. The answers are not looked at here, as
    // the table test covers them.
    EXPECT_EQ(texts, (ButtonTexts{{QMessageBox::Ok, kOk}, {QMessageBox::Cancel, kCancel}}));
    showAndClick(Buttons::RetryCancel, "重试？", QMessageBox::Cancel,
                 [&](QMessageBox& box) { texts = buttonTexts(box); });
    EXPECT_EQ(texts, (ButtonTexts{{QMessageBox::Retry, kRetry}, {QMessageBox::Cancel, kCancel}}));
    showAndClick(Buttons::RetryQuit, "连接失败", QMessageBox::Close,
                 [&](QMessageBox& box) { texts = buttonTexts(box); });
    // Close shows the difference best: Qt's own text for it speaks of closing, while the program
    // calls it 退出.
    EXPECT_EQ(texts, (ButtonTexts{{QMessageBox::Retry, kRetry}, {QMessageBox::Close, kQuit}}));
}

} // namespace
} // namespace ui
