// The user's commands and the settings file, on a client started against a real lottery-server.
#include "app/balloon_tip.h"
#include "app/bet_count_edit.h"
#include "app/commands.h"
#include "app/picture_button.h"
#include "app/plan_text_box.h"
#include "app/settings_file.h"
#include "tests/app/shell_harness.h"
#include "text/encoding.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace {

using apptest::ShellHarness;
using testsupport::readFile;
using testsupport::ServerProcess;
using testsupport::writeFile;

// The section header as UTF-8 with its CR LF. Tests append key lines to it and pass the whole
// through gbk(), so an expected file is compared byte for byte, and an extra or missing key fails
// the comparison.
const std::string kSection = "[Tessary平刷个位大小]\r\n";

// The source's literals are UTF-8 while the settings file holds GBK, so text written to the file
// or expected from it goes through here. Text read from the controls is UTF-8 and is compared
// without it.
std::string gbk(const std::string& utf8) {
    return text::utf8ToGbk(utf8);
}

// The file's identity rather than its content: a file replaced by a new one with the same bytes
// still gets another inode, which readFile could not show. 0 stands for a file that cannot be
// examined.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// One lottery-server process serves all tests of a suite, while each test makes its own client. A
// suite derived from this fixture inherits the set-up and tear-down too, so it runs them again and
// gets a server of its own through the same static pointer.
class CommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new ServerProcess(apptest::quietServer()); }
    static void TearDownTestSuite() {
        // Ends the server process's owner, then clears the pointer, which the next suite using
        // this fixture fills again.
        delete server;
        server = nullptr;
    }
    static ServerProcess* server;

    // Counts the plan view's rebuilds: every rebuild writes the plan text once.
    int rebuilds = 0;
    // Belongs to the fixture, not to the test body: the client is a local of the test and is
    // destroyed first, so the plan view never writes to a target that is gone.
    apptest::CountingPlanTarget rebuildCounter{rebuilds};
    // Call it after start(): the plan view has to exist, and the build made while starting is then
    // left out, so the count begins at 0.
    void countRebuilds(ShellHarness& client) { rebuildCounter.attach(*client); }
};
ServerProcess* CommandsTest::server = nullptr;

TEST_F(CommandsTest, CopyPutsThePlanTextOnTheClipboardAndPointsABalloonAtTheButton) {
    ShellHarness client(*server);
    ASSERT_TRUE(client.start());
    // A known text goes in first, so the comparison below cannot pass on something an earlier test
    // left on the process-wide clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(client.controls().copyPlan, Qt::LeftButton);

    // Checked for being non-empty as well, since two empty texts would compare equal and prove
    // nothing about the copy.
    const std::string plan = client.controls().planText->planText();
    EXPECT_FALSE(plan.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), plan);

    const app::BalloonTip* balloon = client.controls().copyBalloon;
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->text(), QString::fromUtf8("已复制到剪辑版"));
    const QPoint window = client->mainWindow()->mapToGlobal(QPoint(0, 0));
    // The tip is given in screen coordinates: the window's origin plus (485, 711) inside it, so
    // the check holds wherever the window was placed.
    EXPECT_EQ(balloon->tipPoint(), window + QPoint(457 + 28, 711));
    // The pixel just above the tip lies in the balloon, so the balloon stands over the point and
    // its tip is at the lower edge.
    EXPECT_TRUE(balloon->geometry().contains(balloon->tipPoint() + QPoint(0, -1)));

    // An empty plan text is copied all the same.
    client.controls().planText->setPlanText("");
    QTest::mouseClick(client.controls().copyPlan, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(CommandsTest, PeriodSwitchStoresAndRebuildsOnlyWhenTheChoiceChanges) {
    ShellHarness client(*server);
    ASSERT_TRUE(client.start());
    countRebuilds(client);
    QComboBox* period = client.controls().periodChoice;

    // The applied value again: nothing is stored (the file is not even replaced) and nothing rebuilt.
    const ino_t file = inodeOf(client.settingsFile());
    QTest::mouseClick(client.controls().applyPeriod, Qt::LeftButton);
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(inodeOf(client.settingsFile()), file);

    // Selecting alone applies nothing; the click on the next line does. Index 1 is the choice "2",
    // index 0 the choice "1".
    period->setCurrentIndex(1);
    QTest::mouseClick(client.controls().applyPeriod, Qt::LeftButton);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(client->state().formulaPeriods(), 2);
    EXPECT_EQ(readFile(client.settingsFile()), gbk(kSection + "公式期数=2\r\n"));
    const plans::Plan* plan = client->planView().manager().planAt(1);
    // Asserted, not merely expected, because the next line dereferences the pointer.
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->window, 2);
    // With a window of two issues a row opens with a first and a last issue, such as 001→002期;
    // with a window of one, further down, it opens with 001期 alone.
    EXPECT_TRUE(std::regex_search(client.controls().planText->planText(),
                                  std::regex("^[0-9]{3}→[0-9]{3}期 后一大小【")));
    EXPECT_TRUE(client.dialogs.messages().empty());

    period->setCurrentIndex(0);
    QTest::mouseClick(client.controls().applyPeriod, Qt::LeftButton);
    EXPECT_EQ(readFile(client.settingsFile()), gbk(kSection + "公式期数=1\r\n"));
    // A window of one issue writes each row's issue alone.
    EXPECT_TRUE(
        std::regex_search(client.controls().planText->planText(), std::regex("^[0-9]{3}期 后一大小【")));
}

TEST_F(CommandsTest, ClearAndRebuildRebuildsAndSaysSo) {
    ShellHarness client(*server);
    ASSERT_TRUE(client.start());
    countRebuilds(client);
    // The period is unchanged here, yet one rebuild is expected: unlike the period button, this
    // command does not depend on a changed choice.
    QTest::mouseClick(client.controls().clearPlan, Qt::LeftButton);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(client.dialogs.messages(), std::vector<std::string>{"清理成功！计划已经重新获取。"});
    EXPECT_EQ(client.controls().planText->planText(), client->planView().planText());
}

// The window's keys run the same commands as the buttons: F5 clears and rebuilds, Ctrl+C with nothing
// selected copies the whole plan.
TEST_F(CommandsTest, F5ClearsAndRebuildsAndCtrlCCopiesThePlanAsTheirButtonsDo) {
    ShellHarness client(*server);
    ASSERT_TRUE(client.start());
    countRebuilds(client);
    app::MainWindow* window = client->mainWindow();
    window->activateWindow();
    // Window shortcuts are delivered only to an active window, so a key sent earlier could be lost
    // and the test would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(client.dialogs.messages(), std::vector<std::string>{"清理成功！计划已经重新获取。"});

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), client.controls().planText->planText());
    EXPECT_TRUE(client.controls().copyBalloon->isVisible());
}

TEST_F(CommandsTest, StoredPeriodSelectsTheChoiceAndUnusableValuesBuildNothing) {
    ShellHarness client(*server);
    writeFile(client.settingsFile(), gbk(kSection + "公式期数=2\r\n"));
    ASSERT_TRUE(client.start());
    EXPECT_EQ(client.controls().periodChoice->currentText(), QStringLiteral("2"));
    EXPECT_EQ(client->state().formulaPeriods(), 2);

    // Two kinds of unusable value: "abc" is no number, and "7" is a number the list does not
    // offer. Both must leave no choice selected, a period of 0 and an empty plan.
    for (const char* stored : {"abc", "7"}) {
        writeFile(client.settingsFile(), gbk(kSection + "公式期数=" + stored + "\r\n"));
        // The same harness is started again, so the settings file just written is read afresh.
        ASSERT_TRUE(client.start());
        EXPECT_EQ(client.controls().periodChoice->currentIndex(), -1) << stored;
        EXPECT_EQ(client->state().formulaPeriods(), 0) << stored;
        EXPECT_TRUE(client.controls().planText->planText().empty()) << stored;
        // The start must not write a default over the unusable value; the stored line stays until
        // the user applies a choice.
        EXPECT_EQ(readFile(client.settingsFile()), gbk(kSection + "公式期数=" + stored + "\r\n")) << stored;
    }

    // Until the user applies a choice.
    client.controls().periodChoice->setCurrentIndex(0);
    QTest::mouseClick(client.controls().applyPeriod, Qt::LeftButton);
    EXPECT_EQ(client->state().formulaPeriods(), 1);
    EXPECT_NE(client.controls().planText->planText().find("当前计划统计"), std::string::npos);
    EXPECT_EQ(readFile(client.settingsFile()), gbk(kSection + "公式期数=1\r\n"));
}

TEST_F(CommandsTest, SettingsFileLivesInTheWorkingDirectoryAndIsMadeWritable) {
    ShellHarness client(*server);
    writeFile(client.settingsFile(), gbk(kSection + "公式期数=1\r\n"));
    ::chmod(client.settingsFile().c_str(), 0444);
    ASSERT_TRUE(client.start());
    struct stat info {};
    // Asserted because the mode bits mean nothing if the file could not be examined.
    ASSERT_EQ(::stat(client.settingsFile().c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IWUSR);
    EXPECT_EQ(client.controls().periodChoice->currentText(), QStringLiteral("1"));

    // Another working directory: another file, and the first one untouched.
    testsupport::TempDir elsewhere;
    // Takes effect at the next start(). settingsFile() goes on naming the file in the first
    // directory, which is why the last check can still read it.
    client.options.workingDirectory = elsewhere.path().string();
    ASSERT_TRUE(client.start());
    EXPECT_EQ(client->state().settingsPath, elsewhere.file("配置.ini"));
    // No file exists in the new directory, so the start falls back to 3 and stores it, instead of
    // carrying over the 1 from the first file.
    EXPECT_EQ(client.controls().periodChoice->currentText(), QStringLiteral("3"));
    EXPECT_EQ(readFile(elsewhere.file("配置.ini")), gbk(kSection + "公式期数=3\r\n"));
    EXPECT_EQ(readFile(client.settingsFile()), gbk(kSection + "公式期数=1\r\n"));
}

// Tests of products whose name carries a range of bet counts, such as 25-75, which the harness
// takes as its second argument.
class BetCountTest : public CommandsTest {
protected:
    // Types a count into the box and presses 确认修改.
    static void applyTyped(ShellHarness& client, const QString& typed) {
        app::BetCountEdit* edit = client.controls().betEdit;
        edit->setFocus();
        // With the old text selected, the typed digits replace it: 40 typed over 50 gives 40, not
        // 5040 or 4050.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(client.controls().applyBetCount, Qt::LeftButton);
    }
};

TEST_F(BetCountTest, StripIsLaidOutInTheMiddleOfTheRange) {
    ShellHarness client(*server, "后二单式25-75注");
    ASSERT_TRUE(client.start());
    const auto& controls = client.controls();
    EXPECT_TRUE(controls.betStrip->isVisible());
    EXPECT_EQ(client->mainWindow()->backgroundLayout(), app::BackgroundLayout::WithBetStrip);
    EXPECT_EQ(controls.betStrip->geometry(), QRect(5, 222, 531, 60));
    EXPECT_EQ(controls.planText->geometry(), QRect(5, 293, 530, 417));
    // The period panel starts at the same height as the plan text and lies within its width (332
    // to 518 inside 5 to 535), so it covers the text's top right part.
    EXPECT_EQ(controls.periodPanel->geometry(), QRect(332, 293, 186, 32));
    EXPECT_EQ(controls.betSlider->minimum(), 25);
    EXPECT_EQ(controls.betSlider->maximum(), 75);
    // With nothing stored, the count starts in the middle of the range: (25 + 75) / 2 = 50. The
    // box, the plan name and the plan text must all agree with it.
    EXPECT_EQ(controls.betSlider->value(), 50);
    EXPECT_EQ(controls.betEdit->text(), QStringLiteral("50"));
    EXPECT_EQ(client->planView().planName(), "后二单式50注");
    EXPECT_NE(controls.planText->planText().find("后二单式50注"), std::string::npos);
    EXPECT_TRUE(client.dialogs.messages().empty());
}

TEST_F(BetCountTest, TypedCountsAreHeldToTheRangeUsedAndStored) {
    ShellHarness client(*server, "后二单式25-75注");
    ASSERT_TRUE(client.start());
    struct Case {
        const char* typed;
        const char* used;
    };
    // One case below the range, one above and one inside: 10 is raised to 25, 90 is lowered to 75,
    // 40 stays. A count moved to a bound is still reported as a success.
    for (const Case& c : {Case{"10", "25"}, Case{"90", "75"}, Case{"40", "40"}}) {
        client.dialogs.clear();
        applyTyped(client, QString::fromLatin1(c.typed));
        EXPECT_EQ(client.controls().betEdit->text(), QString::fromLatin1(c.used)) << c.typed;
        EXPECT_EQ(client->planView().planName(), std::string("后二单式") + c.used + "注") << c.typed;
        // The period line is expected as well: storing the count must keep the other key, here the
        // 3 of a start without a file.
        EXPECT_EQ(readFile(client.settingsFile()),
                  gbk(kSection + "公式期数=3\r\n选择注数=" + c.used + "\r\n"));
        EXPECT_EQ(client.dialogs.messages(), std::vector<std::string>{"更改获取注数成功！"}) << c.typed;
    }
    // The slider follows the box when the box loses the focus, and the box follows the slider.
    client.controls().betSlider->setFocus();
    EXPECT_EQ(client.controls().betSlider->value(), 40);
    client.controls().betSlider->setValue(66);
    EXPECT_EQ(client.controls().betEdit->text(), QStringLiteral("66"));
}

// A range wider than the bet type allows: 后二 has 100 numbers, so 110 single bets cannot be made.
TEST_F(BetCountTest, ACountTheBetTypeCannotHoldChangesAndStoresNothing) {
    ShellHarness client(*server, "后二单式25-120注");
    ASSERT_TRUE(client.start());
    // The middle of 25 to 120 is 72.5, used as 72. Asserted because the checks after the refused
    // count compare against this state.
    ASSERT_EQ(client->planView().planName(), "后二单式72注");
    const std::string stored = readFile(client.settingsFile());
    const std::string planText = client.controls().planText->planText();

    // 110 lies within 25 to 120, so holding it to the range does not change it; it is refused only
    // because it exceeds the 100 numbers.
    applyTyped(client, QStringLiteral("110"));
    EXPECT_EQ(client.dialogs.messages(), std::vector<std::string>{"更改获取注数失败！该注数无法使用。"});
    EXPECT_EQ(client->planView().planName(), "后二单式72注");
    EXPECT_EQ(client.controls().planText->planText(), planText);
    EXPECT_EQ(readFile(client.settingsFile()), stored);

    client.dialogs.clear();
    applyTyped(client, QStringLiteral("100")); // the most it holds
    EXPECT_EQ(client.dialogs.messages(), std::vector<std::string>{"更改获取注数成功！"});
    EXPECT_EQ(client->planView().planName(), "后二单式100注");
}

TEST_F(BetCountTest, StoredCountIsUsedAtTheNextStartWithinTheRange) {
    ShellHarness client(*server, "后二单式25-75注");
    // 40 differs from the middle, 50, so the slider's value can only come from the file.
    writeFile(client.settingsFile(), gbk(kSection + "选择注数=40\r\n"));
    ASSERT_TRUE(client.start());
    EXPECT_EQ(client.controls().betSlider->value(), 40);
    EXPECT_EQ(client->planView().planName(), "后二单式40注");

    writeFile(client.settingsFile(), gbk(kSection + "选择注数=100\r\n"));
    ASSERT_TRUE(client.start());
    // A stored 100 is held to the upper bound, as a typed one is.
    EXPECT_EQ(client.controls().betSlider->value(), 75);
    EXPECT_EQ(client->planView().planName(), "后二单式75注");

    writeFile(client.settingsFile(), gbk(kSection + "选择注数=abc\r\n"));
    ASSERT_TRUE(client.start());
    // Text that is no number ends at the lower bound, 25, and not at the middle, which is used
    // when no count is stored.
    EXPECT_EQ(client.controls().betSlider->value(), 25);
}

} // namespace
