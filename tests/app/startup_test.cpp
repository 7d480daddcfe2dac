// Start-up of the client against a real lottery-server on a loopback port.
#include "app/connecting_window.h"
#include "app/main_window.h"
#include "app/plan_text_box.h"
#include "app/settings_file.h"
#include "app/web_panel_page.h"
#include "draws/draw_watcher.h"
#include "draws/server_api.h"
#include "tests/app/browser_stand_in.h"
#include "tests/app/shell_harness.h"
#include "tests/support/deploy_file.h"
#include "tests/support/qt/qt_wait.h"
#include "tests/support/release_key.h"
#include "text/encoding.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

using apptest::ShellHarness;
using testsupport::readFile;
using testsupport::ServerProcess;
using testsupport::writeFile;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

TEST(Startup, ShowsTheDrawsThePlanAndStoresThePeriod) {
    ServerProcess server(apptest::quietServer());
    ShellHarness client(server);
    ASSERT_TRUE(client.start()) << ::testing::PrintToString(client.dialogs.messages());
    EXPECT_TRUE(client.dialogs.messages().empty());

    const app::MainWindow* window = client->mainWindow();
    EXPECT_TRUE(window->isVisible());
    // The test's server makes its draws up, and the title says so.
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Tessary平刷个位大小（模拟开奖）"));
    EXPECT_EQ(client.label("透明标签_窗口标题"), QString::fromUtf8("Tessary平刷个位大小（模拟开奖）"));
    EXPECT_TRUE(client->startupDone());
    EXPECT_TRUE(client.controls().webPage->startupDone());
    EXPECT_FALSE(client.controls().betStrip->isVisible());

    // 50 draws, newest first, shown newest on top; the current draw is the newest one.
    const auto& recent = client->drawSession().recentDraws();
    ASSERT_EQ(recent.size(), 50u);
    const draws::DrawRecord& newest = recent.front();
    EXPECT_EQ(newest.result.size(), 5u);
    EXPECT_EQ(client.label("透明标签_当前期号"), qs(newest.date + "-" + newest.sequence));
    for (int i = 0; i < 5; ++i) {
        const std::string name = "透明标签_开奖" + std::to_string(i + 1);
        EXPECT_EQ(client.label(name.c_str()), QString(QChar::fromLatin1(newest.result[i])));
    }
    const QTreeWidget* history = client.controls().history;
    ASSERT_EQ(history->topLevelItemCount(), 50);
    EXPECT_EQ(history->topLevelItem(0)->text(0), qs(newest.displayIssue()));
    EXPECT_EQ(history->topLevelItem(0)->text(1), qs(newest.result));
    EXPECT_EQ(history->topLevelItem(49)->text(0), qs(recent.back().displayIssue()));
    EXPECT_GT(recent.front().issueNumber(), recent.back().issueNumber());

    // The plan text with its statistics, written by the plan view.
    const std::string plan = client.controls().planText->planText();
    EXPECT_EQ(plan, client->planView().planText());
    EXPECT_NE(plan.find("后一大小【"), std::string::npos);
    EXPECT_NE(plan.find("\r\n\r\n当前计划统计：总计"), std::string::npos);
    EXPECT_TRUE(plan.ends_with("彩票有风险，投注需谨慎！"));

    EXPECT_EQ(client.controls().periodChoice->currentText(), QStringLiteral("3"));
    EXPECT_EQ(client->state().formulaPeriods(), 3);
    EXPECT_EQ(readFile(client.settingsFile()), text::utf8ToGbk("[Tessary平刷个位大小]\r\n公式期数=3\r\n"));

    // The web panel shows the server's page; the draw clock runs every 100 ms.
    const std::string page = apptest::announcedInit(server).advert1;
    EXPECT_EQ(client.controls().webPanel->url().toString().toStdString(), page);
    EXPECT_FALSE(page.empty());
}

// The client reads the server's deploy.ini: a lottery of 59 issues a day.
TEST(Startup, ThePlansTakeTheDaysIssueCountFromTheDeploymentsTimetable) {
    testsupport::ServerOptions options = apptest::quietServer();
    options.lotteryTimetable = "00:30-03:10/20,07:30-23:50/20";
    ServerProcess server(options);
    ShellHarness client(server);
    ASSERT_TRUE(client.start()) << ::testing::PrintToString(client.dialogs.messages());
    EXPECT_EQ(client->planView().manager().issuesPerDay(), 59);
    // The history ends with the day's 059: the rows after it go round to 001, never to 060.
    EXPECT_EQ(client->drawSession().recentDraws().front().sequence, "059");
    const plans::Plan* plan = client->planView().manager().planAt(1);
    ASSERT_NE(plan, nullptr);
    ASSERT_FALSE(plan->rows.empty());
    for (const plans::PlanRow& row : plan->rows) {
        EXPECT_LE(std::stoi(row.firstSeq), 59) << row.firstSeq;
        EXPECT_LE(std::stoi(row.lastSeq), 59) << row.lastSeq;
    }

    // A timetable that cannot be read stops the start with one message naming the file and the setting.
    net::DeploySettings settings = server.deploy();
    settings.lotteryTimetable = "07:30-23:50/20,00:30-03:10/20";
    ShellHarness refused(server);
    refused.options.deployPath =
        testsupport::writeDeployFile(refused.runDirectory.file("deploy.ini"), settings);
    ASSERT_FALSE(refused.start());
    ASSERT_EQ(refused.dialogs.messages().size(), 1u);
    EXPECT_NE(refused.dialogs.messages()[0].find("lotteryTimetable"), std::string::npos);
    EXPECT_NE(refused.dialogs.messages()[0].find(refused.options.deployPath), std::string::npos);
    EXPECT_EQ(refused->mainWindow(), nullptr);
}

TEST(Startup, WebPanelShowsTheServersPageAndSendsLaterNavigationsOutside) {
    ServerProcess server(apptest::quietServer());
    ShellHarness client(server);
    apptest::BrowserStandIn browser;
    ASSERT_TRUE(client.start());
    const std::string home = apptest::announcedInit(server).advert1;
    app::WebPanelPage* page = client.controls().webPage;
    // The page start-up asked for loads in the panel even though its load ends after start-up.
    ASSERT_TRUE(testsupport::processEventsUntil(
        [&] { return !page->isLoading() && page->title().contains(QString::fromUtf8("开奖公告")); },
        std::chrono::seconds(20)));
    EXPECT_EQ(page->url().toString().toStdString(), home);
    EXPECT_TRUE(browser.opened.isEmpty());

    // A link the user clicks goes to the browser.
    bool linkAdded = false;
    page->runJavaScript(QStringLiteral("document.body.insertAdjacentHTML('afterbegin', \"<a "
                                       "href='https://example.invalid/offer' style='position:fixed;left:0;"
                                       "top:0;width:200px;height:100px;z-index:9'>offer</a>\")"),
                        [&](const QVariant&) { linkAdded = true; });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return linkAdded; }));
    for (int tries = 0; tries < 40 && browser.opened.isEmpty(); ++tries) {
        if (QWidget* input = client.controls().webPanel->focusProxy()) {
            QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(50, 50));
        }
        testsupport::processEventsUntil([&] { return !browser.opened.isEmpty(); },
                                        std::chrono::milliseconds(500));
    }
    // The page moving on by itself goes nowhere. It moves only once the click no longer counts as the
    // user's (the panel reads the shell's clock), so however late the engine decides the move, it is
    // never taken for the user's.
    client.clock.advanceMs(app::WebPanelPage::kUserInputWindowMs + 1);
    const QUrl moved(QStringLiteral("https://example.invalid/moved"));
    std::optional<bool> movedKept;
    QObject::connect(page, &app::WebPanelPage::navigationDecided, page, [&](const QUrl& url, bool kept) {
        if (url == moved) {
            movedKept = kept;
        }
    });
    page->runJavaScript(QStringLiteral("location.href = '%1';").arg(moved.toString()));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return movedKept.has_value(); }));
    EXPECT_TRUE(*movedKept);
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/offer"))});
    EXPECT_EQ(page->url().toString().toStdString(), home);
}

TEST(Startup, SomeoneElsesSettingsLinkIsRefusedWithAMessageAndTheDefaults) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    ServerProcess server(apptest::quietServer());
    ShellHarness client(server);
    const std::string target = client.workingDirectory.file("planted.ini");
    const std::string planted = text::utf8ToGbk("[Tessary平刷个位大小]\r\n公式期数=1\r\n");
    writeFile(target, planted);
    std::filesystem::create_symlink(target, client.settingsFile());
    constexpr uid_t kSomeoneElse = 65534;
    ASSERT_EQ(::lchown(client.settingsFile().c_str(), kSomeoneElse, kSomeoneElse), 0);

    ASSERT_TRUE(client.start());
    ASSERT_EQ(client.dialogs.messages().size(), 1u);
    EXPECT_EQ(client.dialogs.messages()[0],
              app::SettingsFile(client.settingsFile(), "Tessary平刷个位大小").refusalText());
    EXPECT_EQ(client.controls().periodChoice->currentText(), QStringLiteral("3")); // the default
    EXPECT_EQ(readFile(target), planted); // the first application of the period wrote nothing
}

TEST(Startup, FallsBackToTheLoopbackWithoutAWord) {
    ServerProcess server(apptest::quietServer());
    ShellHarness client(server);
    // The fallback keeps the server's address from the harness, so only the first attempt fails.
    client.options.primaryInitUrl = apptest::deadUrl();
    ASSERT_TRUE(client.start());
    EXPECT_TRUE(client.dialogs.messages().empty());
    EXPECT_TRUE(client->mainWindow()->isVisible());
}

constexpr const char* kNoAnswerLine = "初始化连接服务器失败！：服务器访问失败! 错误代码：9999";
constexpr const char* kTriedHeading = "\r\n尝试连接的地址及原因：\r\n";

// Neither endpoint gives the init record: the box names each address with why, and 退出 ends start-up
// before the main window was ever shown.
TEST(Startup, BothEndpointsDownNameEachAddressWithItsCauseAndQuitEndsStartup) {
    ServerProcess server(apptest::quietServer({"--fault", "init-refuse=5:X"}));
    ShellHarness client(server);
    const std::string primary = *client.options.fallbackInitUrl; // the server that refuses
    const std::string fallback = apptest::deadUrl();
    client.options.primaryInitUrl = primary;
    client.options.fallbackInitUrl = fallback;
    client.dialogs.setNextAnswer(false); // 退出
    ASSERT_FALSE(client.start());
    EXPECT_TRUE(client.dialogs.messages().empty());
    // The first line is the last address's failure, as the gateway words it.
    EXPECT_EQ(client.dialogs.retryQuitQuestions(),
              std::vector<std::string>{kNoAnswerLine + std::string(kTriedHeading) + "  " + primary +
                                       "：X 错误代码：5\r\n  " + fallback + "：连接被拒绝"});
    EXPECT_EQ(client->mainWindow()->windowHandle(), nullptr); // never shown
    EXPECT_EQ(client->connectingWindow(), nullptr);
    EXPECT_FALSE(client->startupDone());
}

// Only an installed system has the server's unit, and only a server on this machine is helped by it.
TEST(Startup, AnInstalledClientWhoseServerIsThisMachineSaysHowToStartIt) {
    const struct {
        const char* what;
        bool installed;
        const char* initHost;
        bool hint;
    } cases[] = {
        {"installed, no initHost", true, "", true},
        {"installed, localhost", true, "localhost", true},
        {"installed, another machine", true, "lottery.example", false},
        {"the build's folder", false, "", false},
    };
    const std::string hint = "\r\n开奖服务器在本机时，用这条命令启动它（以后随系统启动）：\r\n"
                             "  sudo systemctl enable --now lottery-server";
    for (const auto& c : cases) {
        ShellHarness client("", apptest::deadUrl()); // the primary is not asked (no name is looked up)
        net::DeploySettings settings = testsupport::usableDeploySettings();
        settings.initHost = c.initHost;
        client.options.deployPath =
            testsupport::writeDeployFile(client.runDirectory.file("deploy.ini"), settings);
        if (c.installed) {
            writeFile(client.runDirectory.file("installed.ini"), "[installed]\n");
        }
        client.dialogs.setNextAnswer(false);
        ASSERT_FALSE(client.start()) << c.what;
        ASSERT_EQ(client.dialogs.retryQuitQuestions().size(), 1u) << c.what;
        const std::string& message = client.dialogs.retryQuitQuestions()[0];
        EXPECT_TRUE(message.starts_with(kNoAnswerLine)) << message;
        EXPECT_EQ(message.ends_with(hint), c.hint) << c.what << ": " << message;
    }
}

TEST(Startup, ARefusedUpdateEndsStartup) {
    ServerProcess server(apptest::quietServer());
    ShellHarness client(server);
    std::string announced = "unset";
    client.options.updateCheck = [&](const app::AppState& state, const draws::InitInfo& init, ui::Dialogs&,
                                     app::ConnectingNotice& notice) {
        EXPECT_EQ(state.constants.appVersion, "1.15");
        EXPECT_EQ(state.updaterPath, client.runDirectory.file("更新器"));
        announced = init.version;
        EXPECT_NE(notice.window(), nullptr); // still connecting
        return false;
    };
    ASSERT_FALSE(client.start());
    EXPECT_EQ(announced, apptest::announcedInit(server).version);
    EXPECT_EQ(client->mainWindow()->windowHandle(), nullptr);
    EXPECT_EQ(client->connectingWindow(), nullptr);
}

TEST(Startup, TheUpdateCheckAsksOnlyForANewerSignedVersionAndCancelEndsStartup) {
    const std::string privateKey = testsupport::builtInPrivateKeyPem();
    if (privateKey.empty()) {
        GTEST_SKIP() << "this build carries no throw-away release key to sign with";
    }
    testsupport::TempDir release;
    const std::string content = "new client";
    testsupport::writeFile(release.file("client"), content);
    struct Case {
        std::string version;
        bool signedRelease;
    };
    // Compared as numbers: 1.2 is above 1.15, 1.150 is 1.15.
    for (const Case& c : {Case{"1.15", true}, Case{"1.150", true}, Case{"1.2", true}, Case{"1.2", false}}) {
        std::vector<std::string> arguments = {"--release-version", c.version, "--release-file",
                                              release.file("client")};
        if (c.signedRelease) {
            testsupport::writeFile(release.file("client.sig"),
                                   testsupport::signRelease(privateKey, content, c.version).signature + "\n");
            arguments.insert(arguments.end(), {"--release-signature", release.file("client.sig")});
        }
        ServerProcess server(apptest::quietServer(arguments));
        ShellHarness client(server);
        client.dialogs.setNextAnswer(false);
        const bool offered = c.version == "1.2" && c.signedRelease;
        EXPECT_EQ(client.start(), !offered) << c.version;
        if (offered) {
            EXPECT_EQ(client.dialogs.questions(),
                      std::vector<std::string>{"Tessary平刷个位大小已经更新至1.2\r\n点击确定立即更新"});
            EXPECT_EQ(client->mainWindow()->windowHandle(), nullptr);
            EXPECT_EQ(client->connectingWindow(), nullptr);
            EXPECT_FALSE(std::filesystem::exists(client.runDirectory.file("更新器")));
            continue;
        }
        EXPECT_TRUE(client.dialogs.questions().empty()) << c.version;
        EXPECT_TRUE(client->mainWindow()->isVisible()) << c.version;
        // An unsigned release is refused with its cause, and the current version goes on.
        const std::vector<std::string> refused = {
            "更新已拒绝：公布的更新没有发布签名。\r\n将继续使用当前版本 1.15。"};
        EXPECT_EQ(client.dialogs.messages(), c.signedRelease ? std::vector<std::string>{} : refused);
    }
}

// What stands on the screen during start-up, in order: the notice coming and going, message boxes, the
// main window.
class ScreenTimeline final : public QObject, public ui::ScriptedDialogs {
public:
    // A filter on the application object sees the events of every widget, so windows the shell
    // creates by itself are caught without access to them.
    ScreenTimeline() { qApp->installEventFilter(this); }
    ~ScreenTimeline() override { qApp->removeEventFilter(this); }

    bool show(ui::Buttons buttons, const std::string& text) override {
        events.push_back("box");
        return ScriptedDialogs::show(buttons, text);
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<app::ConnectingWindow*>(object)) {
            events.push_back("notice");
            // Tied to the destruction of the window, not to its hiding, so gone means the notice
            // no longer exists. With this as context the connection ends together with the
            // timeline.
            connect(object, &QObject::destroyed, this, [this] { events.push_back("notice gone"); });
        } else if (event->type() == QEvent::Show && qobject_cast<app::MainWindow*>(object)) {
            events.push_back("main");
        }
        // Only watches: returning true would swallow the Show event before the window got it.
        return false;
    }

    std::vector<std::string> events;
};

// A refused release closes the notice for its box; the notice comes back for the rest of start-up and
// goes only once the main window stands.
TEST(Startup, AfterARefusalTheConnectingWindowComesBackUntilTheMainWindowShows) {
    testsupport::TempDir release;
    writeFile(release.file("client"), "new client");
    // No --release-signature is given, so the newer 1.2 is refused and produces the box.
    ServerProcess server(
        apptest::quietServer({"--release-version", "1.2", "--release-file", release.file("client")}));
    ShellHarness client(server);
    ScreenTimeline timeline;
    client.options.dialogs = &timeline;
    ASSERT_TRUE(client.start());
    ASSERT_EQ(timeline.messages().size(), 1u);
    EXPECT_TRUE(timeline.messages()[0].starts_with("更新已拒绝：")) << timeline.messages()[0];
    const std::vector<std::string> expected = {"notice", "notice gone", "box",
                                               "notice", "main",        "notice gone"};
    EXPECT_EQ(timeline.events, expected);
}

// The first start before the server: 重试 once it runs goes on with the start, the connecting window
// back while it connects again.
TEST(Startup, RetryOnceTheServerRunsGoesOnWithTheStart) {
    ServerProcess server(apptest::quietServer());
    ShellHarness client(server);
    ScreenTimeline timeline;
    client.options.dialogs = &timeline;
    server.stop();
    timeline.setNextAnswer(true, [&] { server.restart(); }); // the user starts the server, then 重试
    ASSERT_TRUE(client.start());
    EXPECT_EQ(timeline.retryQuitQuestions(),
              std::vector<std::string>{kNoAnswerLine + std::string(kTriedHeading) + "  " + server.baseUrl() +
                                       "/：连接被拒绝"});
    EXPECT_TRUE(timeline.messages().empty());
    const std::vector<std::string> expected = {"notice", "notice gone", "box",
                                               "notice", "main",        "notice gone"};
    EXPECT_EQ(timeline.events, expected);
    EXPECT_TRUE(client->mainWindow()->isVisible());
    EXPECT_EQ(client->drawSession().recentDraws().size(), 50u);
}

TEST(Startup, FailedDrawLoadsEndStartupWithTwoMessages) {
    struct Case {
        std::string fault;
        std::string reason; // what lastError says after the recent-draws failure message
    };
    const Case cases[] = {
        {"draw-columns=4", "获取最新开奖数据失败!开奖数据格式错误：每期应有5项"},
        {"draw-rows=60", "获取最新开奖数据失败!开奖数据格式错误：返回的期数多于所请求的50期"},
        {"no-marks", "获取最新开奖数据失败!开奖数据格式错误：找不到数据标记"},
    };
    for (const auto& c : cases) {
        ServerProcess server(apptest::quietServer({"--fault", c.fault}));
        ShellHarness client(server);
        ASSERT_FALSE(client.start()) << c.fault;
        const auto& messages = client.dialogs.messages();
        ASSERT_EQ(messages.size(), 2u) << c.fault;
        EXPECT_EQ(messages[0], "查询最近开奖数据失败！" + c.reason) << c.fault;
        EXPECT_EQ(messages[1], "获取网络开奖数据失败！") << c.fault;
        EXPECT_EQ(client->mainWindow()->windowHandle(), nullptr) << c.fault;
        EXPECT_TRUE(client->drawSession().recentDraws().empty()) << c.fault;
    }
}

TEST(Startup, FewerRowsThanAskedLeaveEmptyRecordsAtTheBottom) {
    ServerProcess server(apptest::quietServer({"--fault", "draw-rows=30"}));
    ShellHarness client(server);
    ASSERT_TRUE(client.start());
    const auto& recent = client->drawSession().recentDraws();
    ASSERT_EQ(recent.size(), 50u);
    EXPECT_FALSE(recent[29].result.empty());
    EXPECT_EQ(recent[30], draws::DrawRecord{});
    EXPECT_EQ(client.controls().history->topLevelItem(49)->text(0), QStringLiteral("-"));
    EXPECT_EQ(client.controls().history->topLevelItem(0)->text(0), qs(recent[0].displayIssue()));
}

TEST(Startup, EntryStepsBeforeTheWindow) {
    // One server serves the blocks below; each makes its own harness, so directories and dialogs
    // start out fresh.
    ServerProcess server(apptest::quietServer());
    {
        // The updater file left by a hand-over is gone after every start.
        ShellHarness client(server);
        const std::string leftover = client.runDirectory.file("更新器");
        writeFile(leftover, "old updater");
        ASSERT_TRUE(client.start());
        EXPECT_FALSE(std::filesystem::exists(leftover));
        EXPECT_EQ(client->state().updaterPath, leftover);
    }
    {
        // Names that mention 注 without a range: one message, start-up goes on without the strip.
        ShellHarness client(server, "后二单式50注");
        ASSERT_TRUE(client.start());
        EXPECT_EQ(client.dialogs.messages(), std::vector<std::string>{"正则搜索失败！"});
        // 50注 is a single count, not a range, so the search finds no limits and the range stays
        // empty.
        EXPECT_TRUE(client->state().betRange.empty());
        EXPECT_FALSE(client.controls().betStrip->isVisible());
    }
    {
        // Without deployment settings there is nothing to talk to the server with.
        ShellHarness client(server);
        // Nothing was written at this path in the fresh run directory, so reading the settings
        // fails and the message names the file.
        client.options.deployPath = client.runDirectory.file("deploy.ini");
        ASSERT_FALSE(client.start());
        ASSERT_EQ(client.dialogs.messages().size(), 1u);
        EXPECT_NE(client.dialogs.messages()[0].find(client.runDirectory.file("deploy.ini")),
                  std::string::npos);
        EXPECT_EQ(client->mainWindow(), nullptr);
    }
}

} // namespace
