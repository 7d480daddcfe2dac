// The message-box seam: the scripted and transcript forms the tests and unattended runs use, and the
// real boxes on the offscreen platform.
#include "tests/support/qt/qt_wait.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(ScriptedDialogs, RecordsEachKindAndAnswersFromTheScript) {
    ScriptedDialogs dialogs;
    int userActions = 0;
    dialogs.setNextAnswer(false);
    dialogs.setNextAnswer(true, [&] { ++userActions; });
    dialogs.showMessage("one");
    EXPECT_FALSE(dialogs.askRetryCancel("retry?"));
    EXPECT_EQ(userActions, 0);
    EXPECT_TRUE(dialogs.askOkCancel("ok?"));
    EXPECT_EQ(userActions, 1);
    EXPECT_TRUE(dialogs.askOkCancel("again?")); // the script has run out: OK
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"one"});
    EXPECT_EQ(dialogs.questions(), (std::vector<std::string>{"ok?", "again?"}));
    EXPECT_EQ(dialogs.retryQuestions(), std::vector<std::string>{"retry?"});
    dialogs.clear();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_TRUE(dialogs.retryQuestions().empty());
}

TEST(TranscriptDialogs, WritesEveryBoxAndNeverRetries) {
    testsupport::TempDir temp;
    const std::string path = temp.file("messages.txt");
    TranscriptDialogs dialogs(path);
    dialogs.showMessage("第一\r\n行");
    EXPECT_TRUE(dialogs.askOkCancel("更新？"));
    EXPECT_FALSE(dialogs.askRetryCancel("重试？"));
    EXPECT_EQ(testsupport::readFile(path), "第一\r\n行\n更新？\n重试？\n");
}

struct BoxCase {
    const char* name;
    Buttons buttons;
    std::vector<QMessageBox::StandardButton> shown;
    QMessageBox::StandardButton clicked;
    bool answer;
};

void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.name;
}

class MessageBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The real box: caption, buttons and plain text with CR LF as line breaks, answered by a click.
TEST_P(MessageBoxTest, ShowsThePlainTextAndTellsTheClick) {
    const BoxCase& c = GetParam();
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    std::vector<QMessageBox::StandardButton> shown;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        answerer.stop();
        caption = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        for (QAbstractButton* button : box->buttons()) {
            shown.push_back(box->standardButton(button));
        }
        box->button(c.clicked)->click();
    });
    answerer.start(5);
    MessageBoxDialogs dialogs;
    EXPECT_EQ(dialogs.show(c.buttons, "第一行\r\n<b>第二行</b>"), c.answer);
    EXPECT_EQ(caption, QString::fromUtf8("信息："));
    EXPECT_EQ(text, QString::fromUtf8("第一行\n<b>第二行</b>"));
    EXPECT_EQ(format, Qt::PlainText);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.shown);
}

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
                false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ui
