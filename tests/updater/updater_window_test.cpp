#include "tests/support/paths.h"
#include "tests/support/qt/qt_wait.h"
#include "tests/support/release_key.h"
#include "tests/support/temp_dir.h"
#include "tests/updater/file_server.h"
#include "text/digest.h"
#include "ui/dialogs.h"
#include "updater/updater_window.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace updater {
namespace {

namespace fs = std::filesystem;
using testsupport::FileServer;
using testsupport::processEventsUntil;
using testsupport::readFile;
using testsupport::ServerFaults;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string kOldClient = "#!/bin/sh\nexit 0\n";
// The window's ticks and the job's retries, shortened: a run takes as long as its transfer.
const WindowOptions kQuickWindow{.startDelayMs = 1, .progressTickMs = 10, .job = {.retryDelayMs = 1}};

class UpdaterWindowTest : public ::testing::Test {
protected:
    // Puts the old client in place first, so that a test can tell a kept client from a replaced
    // one by its content.
    void SetUp() override { writeFile(clientPath(), kOldClient); }

    // A new client that leaves a mark when it runs, padded to a size worth downloading.
    std::string newClient(size_t paddingBytes = 600'000) const {
        // The exit stops the shell before it reaches the random padding behind the script.
        std::string script = "#!/bin/sh\necho started > '" + temp.file("mark") + "'\nexit 0\n";
        // The fixed seed makes the content the same for the same directory and size, so the digest
        // and the expected file can be taken from one string.
        std::mt19937 generator(1011);
        for (size_t i = 0; i < paddingBytes; ++i) {
            script.push_back(static_cast<char>(generator()));
        }
        return script;
    }

    // The window for a signed release of `content` (or of whatever has the digest given instead).
    std::unique_ptr<UpdaterWindow> makeWindow(const std::string& url, const std::string& content,
                                              std::optional<std::string> sha256 = std::nullopt,
                                              const std::string& appName = "测试程序",
                                              const WindowOptions& options = kQuickWindow) {
        const std::string digest = sha256.value_or(text::sha256Hex(content));
        const signing::ReleaseStatement statement{appName, "1.16", static_cast<int64_t>(content.size()),
                                                  digest};
        const auto signature = signing::signStatement(testsupport::testKeyPair().privatePem, statement);
        EXPECT_TRUE(signature);
        UpdaterArguments arguments{appName,
                                   "1.15",
                                   "1.16",
                                   url,
                                   "client",
                                   digest,
                                   signature ? signing::signatureText(*signature) : ""};
        auto window = std::make_unique<UpdaterWindow>(arguments, temp.path().string(), dialogs,
                                                      testsupport::testKeyPair().publicPem, options);
        QObject::connect(window.get(), &UpdaterWindow::ended, [this] { ended = true; });
        return window;
    }

    // Call it only after prepare() has returned true. A false result means that the wait ran out
    // before the window reported its end.
    bool runUntilEnded(UpdaterWindow& window) {
        window.show();
        return processEventsUntil([this] { return ended; });
    }

    // Gives null when no child has this name or when it is of another type, for example a button
    // asked for as a QLabel, which is the default.
    template <typename Widget = QLabel>
    static Widget* control(UpdaterWindow& window, const char* name) {
        return window.findChild<Widget*>(QString::fromUtf8(name));
    }
    // Dereferences the label unchecked, so a wrong name crashes the test instead of failing it.
    static std::string textOf(UpdaterWindow& window, const char* name) {
        return control(window, name)->text().toStdString();
    }

    std::string clientPath() const { return temp.file("client"); }
    // A directory where the client should be: the rename is refused until the test clears it.
    void lockClient() const {
        // The old client has to go first, because a directory cannot be created where a file of
        // that name stands.
        fs::remove(clientPath());
        fs::create_directory(clientPath());
        // With a file inside, the directory cannot be removed like an empty one either; it takes
        // remove_all() to clear it.
        writeFile(clientPath() + "/busy", "x");
    }
    // Worked out without a window, so that a test can put something in the way before prepare()
    // runs.
    std::string tempPath() const { return updaterPaths(temp.path().string(), "client").tempPath; }
    // The client writes the mark from its own process, so a test that expects it has to poll; a
    // single look straight after the end could come too early.
    bool clientStarted() const { return fs::exists(temp.file("mark")); }

    TempDir temp;
    ui::ScriptedDialogs dialogs;
    bool ended = false;
};

TEST_F(UpdaterWindowTest, ControlsStandWhereTheirTableSays) {
    const std::string content = newClient();
    FileServer server(content);
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    EXPECT_EQ(window->windowTitle().toStdString(), "软件更新 测试程序");
    EXPECT_EQ(window->geometry(), QRect(50, 50, 368, 179));
    struct Row {
        const char* name;
        QRect geometry;
        const char* text;
    };
    // The texts as prepare() leaves them, before any byte has been downloaded. 透明标签11 already
    // reads 100% here, so that text alone does not show that a transfer is complete.
    const Row rows[] = {
        {"标签1", {0, 0, 368, 32}, "发现新版本"},
        {"透明标签10", {8, 32, 352, 15}, "测试程序已更新至1.16版，正在为您升级至最新版本..."},
        {"透明标签8", {48, 43, 120, 24}, "当前版本：1.15"},
        {"透明标签9", {184, 43, 120, 24}, "更新版本：1.16"},
        {"透明标签7", {16, 67, 40, 16}, "进度："},
        {"透明标签11", {312, 67, 40, 16}, "100%"},
        {"透明标签12", {16, 86, 131, 16}, "下载速度："},
        {"标签3", {160, 88, 187, 12}, "正在下载：00.000M/00.000M"},
        {"透明标签4", {16, 105, 160, 20}, "已用时间："},
        {"透明标签3", {184, 105, 168, 20}, "剩余时间："},
        {"透明标签1", {16, 125, 64, 20}, "速度限制："},
        {"透明标签2", {177, 125, 122, 20}, "kb/s (为0不做限制)"},
        {"标签2", {0, 148, 368, 31}, ""},
    };
    for (const Row& row : rows) {
        QLabel* label = control(*window, row.name);
        // ASSERT rather than EXPECT: the next lines dereference the pointer.
        ASSERT_NE(label, nullptr) << row.name;
        EXPECT_EQ(label->geometry(), row.geometry) << row.name;
        EXPECT_EQ(label->text().toStdString(), row.text) << row.name;
    }
    const Row buttons[] = {{"按钮3", {301, 125, 48, 20}, "确定"},
                           {"按钮4", {16, 152, 72, 24}, "暂停下载"},
                           {"按钮1", {192, 152, 72, 24}, "缩小至托盘"},
                           {"按钮2", {280, 152, 72, 24}, "取消更新"}};
    for (const Row& row : buttons) {
        auto* button = control<QPushButton>(*window, row.name);
        ASSERT_NE(button, nullptr) << row.name;
        EXPECT_EQ(button->geometry(), row.geometry) << row.name;
        EXPECT_EQ(button->text().toStdString(), row.text) << row.name;
    }
    // These controls are no labels or buttons, so each is asked for by its own type, or by QWidget
    // where only the geometry matters.
    EXPECT_EQ(control<QLineEdit>(*window, "编辑框1")->geometry(), QRect(88, 125, 88, 20));
    EXPECT_EQ(control<QWidget>(*window, "图片框1")->geometry(), QRect(56, 67, 256, 16));
    EXPECT_NE(control<QTimer>(*window, "时钟1"), nullptr);
    EXPECT_NE(control<QTimer>(*window, "时钟2"), nullptr);
}

TEST_F(UpdaterWindowTest, ReplacesTheClientWithTheCheckedDownloadAndStartsIt) {
    const std::string content = newClient();
    FileServer server(content);
    // Bytes kept from this file would spoil the digest of the new download, so prepare() has to
    // remove it.
    writeFile(tempPath(), "left over from a cancelled run");
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    EXPECT_FALSE(fs::exists(window->paths().tempPath)); // the old temporary file is gone
    // The length is known before the transfer starts, since prepare() has already asked the server
    // for it.
    EXPECT_EQ(window->totalBytes(), static_cast<int64_t>(content.size()));

    ASSERT_TRUE(runUntilEnded(*window));
    // The message is built only on failure, so front() is never reached while the list is empty.
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
    EXPECT_EQ(readFile(clientPath()), content);
    // The download has to be made executable for its owner, or the replaced client could not be
    // started.
    EXPECT_NE(fs::status(clientPath()).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(window->paths().tempPath));
    EXPECT_EQ(textOf(*window, "透明标签11"), "100%");
    // The same 256 pixels the control has before the transfer: at the end it stands at its full
    // width.
    EXPECT_EQ(control<QWidget>(*window, "图片框1")->width(), 256);
    // The content is a little over 600,000 bytes and shows as 0.600M, so one M is 1,000,000 bytes;
    // with 1,048,576 it would read about 0.572. The total is written in a shorter form than the
    // received part.
    EXPECT_EQ(textOf(*window, "标签3"), "正在下载：0.600M/0.6M");
    EXPECT_TRUE(processEventsUntil([this] { return clientStarted(); }, std::chrono::seconds(10)));
}

// The values index the digests array in the test below: Right is 0, the digest of the content, and
// Other is 1, that of a different text. Keep both in the same order.
enum class Digest { Right, Other };

struct FailedUpdate {
    const char* what;
    ServerFaults faults;
    Digest digest;
    // How the transfer itself ended, which is not the outcome of the update: a transfer can be
    // Finished and its file still be refused.
    DownloadState transferEnd;
    const char* message;
};

// Shows the case's name in failure messages in place of the bytes of the struct.
void PrintTo(const FailedUpdate& update, std::ostream* out) {
    *out << update.what;
}

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class FailedUpdateTest : public UpdaterWindowTest, public ::testing::WithParamInterface<FailedUpdate> {};

TEST_P(FailedUpdateTest, KeepsTheOldClientAndSaysWhy) {
    const std::string content = newClient();
    FileServer server(content, GetParam().faults);
    const std::string digests[] = {text::sha256Hex(content), text::sha256Hex("other")};
    // The digest is signed either way, so even Digest::Other gets through prepare() and is refused
    // only once the bytes are there.
    auto window = makeWindow(server.url(), content, digests[static_cast<int>(GetParam().digest)]);
    ASSERT_TRUE(window->prepare());
    ASSERT_TRUE(runUntilEnded(*window));
    // Compares the whole list, so a second message for the same failure would be noticed too.
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(window->downloader().state(), GetParam().transferEnd);
    EXPECT_EQ(readFile(clientPath()), kOldClient);
    EXPECT_FALSE(fs::exists(window->paths().tempPath));
    EXPECT_FALSE(clientStarted());
}

const char* const kDamaged = "更新失败!下载的文件已损坏，请稍后重试。";
const char* const kBroken = "更新失败!文件下载中断，请稍后重试。";
using enum DownloadState;

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedUpdateTest,
    ::testing::Values(
        // Signed as announced, but the server sends other bytes.
        FailedUpdate{"WrongDigest", {}, Digest::Other, Finished, kDamaged},
        FailedUpdate{"Truncated", {.shortBodyBytes = 300'000}, Digest::Right, Finished, kDamaged},
        // More than announced: the transfer stops at the excess instead of filling the disk.
        FailedUpdate{"LongerThanAnnounced", {.extraBodyBytes = 5'000'000}, Digest::Right, Failed, kDamaged},
        FailedUpdate{"BrokenForGood", {.stopAtOffset = 300'000}, Digest::Right, Failed, kBroken}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(UpdaterWindowTest, NoLengthNoUpdate) {
    const std::string content = newClient();
    FileServer server(content, {.status = 404});
    auto window = makeWindow(server.url(), content);
    // The refusal and its message come from prepare() itself, so the window is never shown and no
    // event loop is needed.
    EXPECT_FALSE(window->prepare());
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"更新失败!无法获取文件长度！"});
    EXPECT_EQ(readFile(clientPath()), kOldClient);
    EXPECT_FALSE(fs::exists(window->paths().tempPath));
}

TEST_F(UpdaterWindowTest, AnOldTemporaryFileThatCannotBeDeletedEndsTheRun) {
    // A directory that is not empty cannot be removed like a file.
    fs::create_directory(tempPath());
    writeFile(tempPath() + "/inside", "x");
    const std::string content = newClient();
    FileServer server(content);
    auto window = makeWindow(server.url(), content);
    EXPECT_FALSE(window->prepare());
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"创建临时文件失败！文件可能被占用！请手动删除文件：" + tempPath()});
    // An entry would mean that a download had been requested; the run has to end before that.
    EXPECT_TRUE(server.rangeHeaders().empty());
}

TEST_F(UpdaterWindowTest, PauseStopsTheClockAndResumeFinishesTheSameFile) {
    const std::string content = newClient(1'500'000);
    FileServer server(content, {.holdAtOffset = 300'000});
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    window->show();
    auto* pauseButton = control<QPushButton>(*window, "按钮4");
    ASSERT_TRUE(processEventsUntil([&] { return window->downloader().receivedBytes() > 100'000; }));

    pauseButton->click();
    EXPECT_EQ(textOf(*window, "透明标签12"), "下载速度：0 KB");
    EXPECT_EQ(pauseButton->text().toStdString(), "继续下载");
    EXPECT_FALSE(control<QTimer>(*window, "时钟1")->isActive());
    EXPECT_EQ(window->downloader().state(), DownloadState::Paused);

    server.setFaults({});
    pauseButton->click();
    EXPECT_EQ(pauseButton->text().toStdString(), "暂停下载");
    EXPECT_TRUE(control<QTimer>(*window, "时钟1")->isActive());
    ASSERT_TRUE(processEventsUntil([this] { return ended; }));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(readFile(clientPath()), content);
    EXPECT_EQ(server.rangeHeaders().size(), 2u);
}

// A click on pause that comes after the transfer has ended, before the next progress tick has seen it,
// finishes the update as that tick would have: nothing is left waiting for a resume.
TEST_F(UpdaterWindowTest, PauseAfterTheTransferEndedFinishesTheUpdate) {
    const std::string content = newClient();
    // The excess bytes end the transfer in a known way, so the click has a definite failure to
    // report.
    FileServer server(content, {.extraBodyBytes = 100'000});
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    window->show();
    auto* pauseButton = control<QPushButton>(*window, "按钮4");
    // click() does nothing on a disabled button, so the test waits until the window has enabled
    // it.
    ASSERT_TRUE(processEventsUntil([&] { return pauseButton->isEnabled(); }));
    control<QTimer>(*window, "时钟1")->stop(); // the click comes before its next tick
    // With the timer stopped, the window does not learn of the end by a tick, and the click is the
    // first to find it.
    ASSERT_TRUE(processEventsUntil([&] { return window->downloader().isOver(); }));

    pauseButton->click();
    // Set within the click itself, as no events run between the two lines.
    EXPECT_TRUE(ended);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kDamaged});
    // Still the single request of the start: the click did not resume or repeat the download.
    EXPECT_EQ(server.rangeHeaders().size(), 1u);
    EXPECT_EQ(readFile(clientPath()), kOldClient);
}

TEST_F(UpdaterWindowTest, SpeedLimitIsCountedInUnitsOf1024Bytes) {
    const std::string content = newClient();
    FileServer server(content);
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    auto* edit = control<QLineEdit>(*window, "编辑框1");
    auto* apply = control<QPushButton>(*window, "按钮3");
    edit->setText(QStringLiteral("100"));
    apply->click();
    // 100 times 1024 is 102,400 bytes per second.
    EXPECT_EQ(window->downloader().speedLimit(), 102'400);
    // An empty edit counts as 0, which the label beside it describes as no limit.
    edit->setText(QString());
    apply->click();
    EXPECT_EQ(window->downloader().speedLimit(), 0);

    // Typed, one character at a time as an input method hands them over: full-width digits (a Chinese
    // input method's) are taken and narrowed; anything else is not.
    struct Typed {
        const char* keys;
        const char* shown;
        int64_t limitBytes;
    };
    // The edit goes on showing full-width digits as typed, and only the limit is read from their
    // values: 2０ is 20 times 1024, or 20,480. Of -5 the minus is refused and the 5 stays, giving
    // 5,120. The abc row comes after that limit, so its 0 shows that the empty edit was really
    // applied and the old value not just kept.
    for (const Typed& typed : {Typed{"１００", "１００", 102'400}, Typed{"2０", "2０", 20'480},
                               Typed{"-5", "5", 5'120}, Typed{"abc", "", 0}}) {
        // Clearing alone applies nothing; the former limit stands until Return is pressed.
        edit->clear();
        for (const QChar key : QString::fromUtf8(typed.keys)) {
            QInputMethodEvent input;
            input.setCommitString(key);
            QApplication::sendEvent(edit, &input);
        }
        EXPECT_EQ(edit->text().toStdString(), typed.shown) << typed.keys;
        // Return in the edit has to apply the limit just as a click on 按钮3 does.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(window->downloader().speedLimit(), typed.limitBytes) << typed.keys;
    }
}

TEST_F(UpdaterWindowTest, ALockedClientAsksAgainUntilItIsFree) {
    const std::string content = newClient();
    FileServer server(content);
    lockClient();
    // The answers are used in order. The first Retry finds the directory still there and leads to
    // a second question; the second answer clears the directory before it returns to the updater,
    // so the third attempt at the replacement succeeds.
    dialogs.setNextAnswer(true);
    dialogs.setNextAnswer(true, [&] { fs::remove_all(clientPath()); });
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    ASSERT_TRUE(runUntilEnded(*window));
    // Exactly two questions: one for each refused attempt, none after the one that succeeds.
    EXPECT_EQ(dialogs.retryQuestions(),
              std::vector<std::string>(2, "替换原文件失败!文件可能被占用!请尝试解除文件占用并重试"));
    EXPECT_EQ(readFile(clientPath()), content);
    EXPECT_TRUE(processEventsUntil([this] { return clientStarted(); }, std::chrono::seconds(10)));
}

TEST_F(UpdaterWindowTest, CancelInTheRetryBoxKeepsBothFiles) {
    const std::string content = newClient();
    FileServer server(content);
    lockClient();
    // False stands for Cancel in the Retry box.
    dialogs.setNextAnswer(false);
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    ASSERT_TRUE(runUntilEnded(*window));
    EXPECT_EQ(dialogs.retryQuestions().size(), 1u);
    EXPECT_TRUE(fs::is_directory(clientPath()));
    // The checked download stays complete on disk here, unlike after a failed check, where the
    // temporary file is deleted.
    EXPECT_EQ(readFile(window->paths().tempPath), content);
    EXPECT_FALSE(clientStarted());
}

TEST_F(UpdaterWindowTest, CancelLeavesThePartialDownloadAndTheClient) {
    const std::string content = newClient(1'500'000);
    FileServer server(content, {.holdAtOffset = 300'000});
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    window->show();
    ASSERT_TRUE(processEventsUntil([&] { return window->downloader().receivedBytes() > 0; }));
    control<QPushButton>(*window, "按钮2")->click();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->downloader().state(), DownloadState::Paused);
    const std::string partial = readFile(window->paths().tempPath);
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), content.size());
    EXPECT_EQ(readFile(clientPath()), kOldClient);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(UpdaterWindowTest, CancelBeforeTheTransferBeginsStartsNothing) {
    const std::string content = newClient();
    FileServer server(content);
    // The program's own start delay.
    auto window = makeWindow(server.url(), content, std::nullopt, "测试程序", WindowOptions{});
    ASSERT_TRUE(window->prepare());
    window->show();
    auto* startDelay = control<QTimer>(*window, "startDelay");
    ASSERT_TRUE(startDelay->isActive());
    EXPECT_EQ(startDelay->interval(), 200);
    control<QPushButton>(*window, "按钮2")->click();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(startDelay->isActive());
    // Even a start that comes due after all begins nothing.
    startDelay->start(0);
    ASSERT_TRUE(processEventsUntil([&] { return !startDelay->isActive(); }));
    EXPECT_EQ(window->downloader().state(), DownloadState::Idle);
    EXPECT_TRUE(server.rangeHeaders().empty());
}

TEST_F(UpdaterWindowTest, OnlyALeftClickOnTheTrayIconShowsTheWindow) {
    const std::string content = newClient();
    FileServer server(content);
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    // The offscreen desktop has no notification area: hiding would lose the window.
    EXPECT_FALSE(control<QPushButton>(*window, "按钮1")->isEnabled());
    // Calls the handler directly, since no tray icon can be clicked on this desktop. Context is
    // the request for the icon's menu, Trigger the plain click.
    window->onTrayActivated(QSystemTrayIcon::Context);
    // prepare() does not show the window, so it is still hidden at this point.
    EXPECT_FALSE(window->isVisible());
    window->onTrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(UpdaterWindowTest, DraggingTheBandsOrTheBackgroundMovesTheWindow) {
    const std::string content = newClient();
    FileServer server(content);
    auto window = makeWindow(server.url(), content);
    ASSERT_TRUE(window->prepare());
    // The position inside the widget stays at (5, 5) and only the global one changes, so the
    // window has to follow the global position to pass.
    const auto send = [](QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    // The cast gives the three entries one type, which the list in braces needs.
    for (QWidget* area : {control<QWidget>(*window, "标签1"), control<QWidget>(*window, "标签2"),
                          static_cast<QWidget*>(window.get())}) {
        // Read afresh for each area, because the drag before has already moved the window.
        const QPoint start = window->pos();
        send(area, QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
        send(area, QEvent::MouseMove, {230, 215}, Qt::LeftButton);
        // From (200, 200) to (230, 215) is 30 to the right and 15 down, and the window has to move
        // by just that.
        EXPECT_EQ(window->pos(), start + QPoint(30, 15));
        send(area, QEvent::MouseButtonRelease, {230, 215}, Qt::NoButton);
        // A move after the release must not drag any further, so the position checked next is
        // still the former one.
        send(area, QEvent::MouseMove, {260, 260}, Qt::NoButton);
        EXPECT_EQ(window->pos(), start + QPoint(30, 15));
    }
}

// The application's name is the client's own; a name with markup is shown as it is, never followed.
TEST_F(UpdaterWindowTest, EveryLabelShowsItsTextAsPlainText) {
    const std::string content = newClient();
    FileServer server(content);
    const std::string name = "<img src=/etc/passwd>";
    // The name goes into the signed statement as well, so the markup passes the signature check
    // and reaches the labels.
    auto window = makeWindow(server.url(), content, std::nullopt, name);
    ASSERT_TRUE(window->prepare());
    EXPECT_EQ(textOf(*window, "透明标签10"), name + "已更新至1.16版，正在为您升级至最新版本...");
    const auto labels = window->findChildren<QLabel*>();
    // Without this, a window with no labels would pass the loop below unchecked.
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels) {
        // A QLabel left at its default format guesses from the text and would render such a name
        // as rich text, fetching the image.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

// Tries no arguments and four, the largest number still too small. No fixture is needed, since the
// program must end before it does any work.
TEST(UpdaterProgram, FewerThanFiveArgumentsEndAtOnce) {
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("app"), QStringLiteral("1.15"), QStringLiteral("1.16"),
                                     QStringLiteral("http://127.0.0.1:9/x")}}) {
        QProcess updater;
        updater.start(QString::fromStdString(testsupport::programPath("ssc-updater")), arguments);
        // A program that opened a window or a message box and waited for the user would fail here
        // after ten seconds.
        ASSERT_TRUE(updater.waitForFinished(10'000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(updater.exitCode(), 0);
    }
}

} // namespace
} // namespace updater
