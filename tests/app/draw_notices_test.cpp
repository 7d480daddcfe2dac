// Desktop notices of the running client, against a real lottery-server and a private session bus
// (dbus-daemon of its own) on which the test registers a small notification service.
#include "app/draw_notices.h"
#include "app/main_window.h"
#include "net/http_transport.h"
#include "tests/app/shell_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/qt/qt_wait.h"
#include "tests/support/wait.h"
#include "text/encoding.h"

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <set>

namespace {

using apptest::requestCount;
using apptest::ShellHarness;
using testsupport::readFile;
using testsupport::ServerProcess;
using testsupport::writeFile;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const std::string kSection = "Tessary平刷个位大小";

// A session bus of the test's own, with the policy of the standard session bus but without the
// machine's activatable services, so a name no test registers stays unowned.
class PrivateBus {
public:
    PrivateBus() {
        writeFile(
            directory_.file("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
                directory_.path().string() +
                "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        daemon_ = std::make_unique<testsupport::ChildProcess>(
            "/usr/bin/dbus-daemon",
            std::vector<std::string>{"--config-file=" + directory_.file("bus.conf"), "--nofork",
                                     "--nopidfile", "--print-address=1"},
            std::vector<std::string>{}, directory_.path().string(),
            testsupport::ChildOutput{directory_.file("address"), ""});
        testsupport::waitUntil([&] { return readFile(directory_.file("address")).ends_with("\n"); });
        address_ = QString::fromStdString(readFile(directory_.file("address"))).trimmed();
    }

    // A connection of its own under the name.
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }
    bool up() const { return !address_.isEmpty(); }

private:
    testsupport::TempDir directory_;
    std::unique_ptr<testsupport::ChildProcess> daemon_;
    QString address_;
};

// The desktop's side: takes every Notify and answers with an id, the one it replaces when that notice
// still stands, else a fresh one; nothing expires, so every notice a client did not replace stands.
// GetCapabilities answers what the test says; GetServerInformation answers too, so that a test can
// tell that everything sent before it has arrived; ActionInvoked is sent as a user's click would.
class NotificationService final : public QDBusVirtualObject {
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0; // the id it was answered with
    };

    explicit NotificationService(const PrivateBus& bus,
                                 QStringList capabilities = {QStringLiteral("body"),
                                                             QStringLiteral("actions")})
        : capabilities_(std::move(capabilities)), connection_(bus.connect(QStringLiteral("service"))) {
        connection_.registerService(kService);
        connection_.registerVirtualObject(kPath, this);
    }
    ~NotificationService() override {
        connection_.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> args = message.arguments();
        if (message.member() == QStringLiteral("Notify") && args.size() == 8) {
            const uint replaces = args[1].toUInt();
            const uint id = standing.contains(replaces) ? replaces : ++lastId_;
            standing.insert(id);
            calls.push_back({args[0].toString(), replaces, args[3].toString(), args[4].toString(),
                             args[5].toStringList(), qdbus_cast<QVariantMap>(args[6]), id});
            return connection.send(message.createReply(QVariant::fromValue(id)));
        }
        if (message.member() == QStringLiteral("GetCapabilities")) {
            return connection.send(message.createReply(QVariant::fromValue(capabilities_)));
        }
        if (message.member() == QStringLiteral("GetServerInformation")) {
            return connection.send(message.createReply({QStringLiteral("test"), QStringLiteral("tessary"),
                                                        QStringLiteral("1"), QStringLiteral("1.2")}));
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    // The user clicks a notice (the action "default" is its body).
    void invoke(uint id, const QString& action = QStringLiteral("default")) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        signal << id << action;
        connection_.send(signal);
    }

    std::vector<Call> calls;
    std::set<uint> standing; // the ids on the screen

private:
    QStringList capabilities_;
    QDBusConnection connection_;
    uint lastId_ = 0;
};

class DrawNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.up()) << "dbus-daemon did not come up";
        client.options.notificationBus = clientBus;
    }
    void TearDown() override {
        client.stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    // The server draws and the client takes the draw; the draw it took.
    draws::DrawRecord takeADraw() {
        EXPECT_TRUE(apptest::drawNow(server));
        client.makeDrawDue();
        client.clockStep();
        return client->drawSession().recentDraws().front();
    }
    // Everything the client meant to send the service has been answered.
    void settle() {
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return notices().notifier().idle(); }));
    }
    // Everything the service sent the client before this has arrived.
    void roundTrip() {
        QDBusMessage ask =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetServerInformation"));
        QDBusPendingCallWatcher answer(clientBus.asyncCall(ask));
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return answer.isFinished(); }));
        ASSERT_FALSE(answer.isError()) << answer.error().message().toStdString();
    }
    app::DrawNotices& notices() { return *client->drawNotices(); }

    PrivateBus bus;
    QDBusConnection clientBus = bus.connect(QStringLiteral("client"));
    ServerProcess server{[] {
        testsupport::ServerOptions options = apptest::quietServer();
        options.lotteryName = "天津时时彩"; // the deployment's name heads the draws' notices
        return options;
    }()};
    ShellHarness client{server};
};

// The test's server makes its draws up: its draws' notices say so after the lottery's name, as the
// window's title does after the program's.
const QString kMadeUpSummary = QStringLiteral("天津时时彩（模拟开奖）");
const QString kTitle = QStringLiteral("Tessary平刷个位大小");
const QString kMadeUpTitle = QStringLiteral("Tessary平刷个位大小（模拟开奖）");

std::string drawText(const draws::DrawRecord& draw) {
    std::string digits;
    for (char digit : draw.result) {
        digits += (digits.empty() ? "" : " ") + std::string(1, digit);
    }
    return "第" + draw.sequence + "期开奖：" + digits;
}

std::vector<NotificationService::Call> callsSummed(const NotificationService& service,
                                                   const QString& summary) {
    std::vector<NotificationService::Call> found;
    std::copy_if(service.calls.begin(), service.calls.end(), std::back_inserter(found),
                 [&](const auto& call) { return call.summary == summary; });
    return found;
}

TEST_F(DrawNoticesTest, ANewDrawAndASettledRowEachArriveAsANotifyCall) {
    NotificationService service(bus);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(notices().enabled());

    // A row of 后一大小 stays open three issues at most: within three draws one is settled.
    std::vector<draws::DrawRecord> taken;
    const auto rowNotice = [&] {
        return std::find_if(service.calls.begin(), service.calls.end(), [](const auto& call) {
            return call.summary.startsWith(QStringLiteral("后一大小 "));
        });
    };
    while (taken.size() < 2 || (taken.size() < 3 && rowNotice() == service.calls.end())) {
        taken.push_back(takeADraw());
        settle();
    }
    ASSERT_NE(rowNotice(), service.calls.end());

    const std::vector<NotificationService::Call> drawCalls = callsSummed(service, kMadeUpSummary);
    ASSERT_EQ(drawCalls.size(), taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(drawCalls[i].body.toStdString(), drawText(taken[i]));
        EXPECT_EQ(drawCalls[i].appName, QString::fromStdString(kSection));
    }
    // Each draw's notice takes the place of the one before.
    EXPECT_EQ(drawCalls[0].replacesId, 0u);
    EXPECT_EQ(drawCalls[1].replacesId, drawCalls[0].id);

    // As a desktop application sends them: urgency normal (a byte), the kind's category, the desktop
    // entry and a default action.
    const struct {
        const NotificationService::Call& call;
        const char* category;
    } kinds[] = {{drawCalls[0], "x-lottery.draw"}, {*rowNotice(), "x-lottery.settled"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.category);
        const QVariant urgency = kind.call.hints.value(QStringLiteral("urgency"));
        EXPECT_EQ(urgency.metaType(), QMetaType::fromType<uchar>());
        EXPECT_EQ(urgency.toInt(), 1);
        EXPECT_EQ(kind.call.hints.value(QStringLiteral("category")).toString(),
                  QString::fromLatin1(kind.category));
        EXPECT_EQ(kind.call.hints.value(QStringLiteral("desktop-entry")),
                  QString::fromLatin1(app::family::kDesktopId));
        EXPECT_EQ(kind.call.actions.value(0), QStringLiteral("default"));
        EXPECT_EQ(kind.call.actions.size(), 2);
    }

    const std::string line = rowNotice()->body.toStdString();
    const bool hit = line.ends_with("→中");
    EXPECT_TRUE(hit || line.ends_with("→无")) << line;
    EXPECT_EQ(rowNotice()->summary, QString::fromUtf8(hit ? "后一大小 中" : "后一大小 挂"));
    EXPECT_NE(client->planView().planText().find(line + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(notices().notifier().fallbacks(), 0);
    EXPECT_TRUE(client.dialogs.messages().empty());
}

// A sleep of twelve draws: one notice of the newest draw and one of every row they settled, so that
// two notices stand; then at a fast pace, one draw a step, each notice takes its kind's place.
TEST_F(DrawNoticesTest, ASleepOfTwelveDrawsLeavesTwoNoticesStanding) {
    NotificationService service(bus);
    ASSERT_TRUE(client.start());
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(apptest::drawNow(server));
    }
    const draws::DrawRecord before = client->drawSession().recentDraws().front();
    client.makeDrawDue();
    client.clockStep();
    ASSERT_EQ(client->drawSession().recentDraws()[12], before) << "twelve draws taken";
    settle();

    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_EQ(service.calls[0].summary, kMadeUpSummary);
    EXPECT_EQ(service.calls[0].body.toStdString(), drawText(client->drawSession().recentDraws()[0]));
    // Rows of three issues at most over twelve draws: four settled at least, told together.
    const NotificationService::Call& rows = service.calls[1];
    const QStringList lines = rows.body.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    const auto hits = std::count_if(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.endsWith(QStringLiteral("→中")); });
    EXPECT_EQ(
        rows.summary,
        QStringLiteral("结算 %1 行：中 %2，挂 %3").arg(lines.size()).arg(hits).arg(lines.size() - hits));
    for (const QString& line : lines) {
        EXPECT_NE(client->planView().planText().find(line.toStdString() + "\r\n"), std::string::npos)
            << line.toStdString();
    }
    EXPECT_EQ(service.standing.size(), 2u);

    for (int i = 0; i < 6; ++i) {
        takeADraw();
        settle();
        EXPECT_LE(service.standing.size(), 2u) << i;
    }
    EXPECT_EQ(callsSummed(service, kMadeUpSummary).back().body.toStdString(),
              drawText(client->drawSession().recentDraws()[0]));
}

// Clicking a notice shows the main window; a click on another program's notice, or on another of
// its actions, does nothing.
TEST_F(DrawNoticesTest, ClickingANoticeShowsTheWindow) {
    NotificationService service(bus);
    ASSERT_TRUE(client.start());
    takeADraw();
    settle();
    ASSERT_FALSE(service.calls.empty());
    const uint ours = service.calls.front().id;

    app::MainWindow* window = client->mainWindow();
    window->showMinimized();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window->isMinimized(); }));
    service.invoke(ours + 100);
    service.invoke(ours, QStringLiteral("other"));
    roundTrip();
    EXPECT_TRUE(window->isMinimized());

    service.invoke(ours);
    EXPECT_TRUE(
        testsupport::processEventsUntil([&] { return !window->isMinimized() && window->isVisible(); }));
}

// The tray's tooltip: the window's title, then the current issue and the countdown at every step of
// the clock, "正在开奖……" once the draw is due.
TEST_F(DrawNoticesTest, TheTraysTooltipFollowsTheClock) {
    ASSERT_TRUE(client.start());
    const std::string current = client->drawSession().recentDraws().front().sequence;
    const int64_t next = client->drawWatcher()->nextDrawTime();
    client.clock.setUnixSeconds(next - 252);
    client.clockStep();
    EXPECT_EQ(notices().tray().toolTip(),
              kMadeUpTitle + QStringLiteral("\n第%1期 · 距下期 04：12").arg(QString::fromStdString(current)));
    client.clock.advanceSeconds(1);
    client.clockStep();
    EXPECT_TRUE(notices().tray().toolTip().endsWith(QStringLiteral("距下期 04：11")));

    client.makeDrawDue();
    client.clockStep(); // nothing new
    EXPECT_EQ(notices().tray().toolTip(),
              kMadeUpTitle + QStringLiteral("\n第%1期 · 正在开奖……").arg(QString::fromStdString(current)));
    const draws::DrawRecord drawn = takeADraw();
    client.clock.setUnixSeconds(client->drawWatcher()->nextDrawTime() - 60);
    client.clockStep();
    EXPECT_EQ(notices().tray().toolTip(),
              kMadeUpTitle +
                  QStringLiteral("\n第%1期 · 距下期 01：00").arg(QString::fromStdString(drawn.sequence)));
}

// A newest draw that is no draw (a result of markup) is not shown, settled or told, and neither is its
// row in the history; once the server answers real draws again the client takes them.
TEST_F(DrawNoticesTest, ADrawThatIsNoDrawIsNeitherShownSettledNorTold) {
    NotificationService service(bus);
    server.restart(apptest::quietServer({"--fault", "latest-field=4:9<b>&"}).extraArgs);
    ASSERT_TRUE(client.start());
    const auto isNoDraw = [](const draws::DrawRecord& draw) { return draw.result == "9<b>&"; };
    const std::vector<draws::DrawRecord> held = client->drawSession().recentDraws();
    EXPECT_TRUE(std::none_of(held.begin(), held.end(), isNoDraw));
    EXPECT_EQ(client.label("透明标签_当前期号"), QStringLiteral("-"));
    const std::string planText = client->planView().planText();

    ASSERT_TRUE(apptest::drawNow(server));
    const int asked = requestCount(server, "fn:newestdraw");
    client.makeDrawDue();
    client.clockStep();
    EXPECT_EQ(requestCount(server, "fn:newestdraw"), asked + 1);
    EXPECT_EQ(client->drawSession().recentDraws(), held);
    EXPECT_EQ(client.label("透明标签_当前期号"), QStringLiteral("-"));
    EXPECT_EQ(client->planView().planText(), planText);
    EXPECT_EQ(client->drawWatcher()->countdownText(), "") << "still due: the next poll asks again";
    settle();
    EXPECT_TRUE(service.calls.empty());

    server.restart(apptest::quietServer().extraArgs);
    client.makeDrawDue();
    client.clockStep();
    const std::vector<draws::DrawRecord> now = client->drawSession().recentDraws();
    ASSERT_EQ(now[2], held[0]) << "the two draws since the last real one held";
    EXPECT_TRUE(std::none_of(now.begin(), now.end(), isNoDraw));
    EXPECT_EQ(client.label("透明标签_当前期号").toStdString(), now[0].displayIssue());
    settle();
    ASSERT_EQ(callsSummed(service, kMadeUpSummary).size(), 1u);
    EXPECT_EQ(callsSummed(service, kMadeUpSummary)[0].body.toStdString(), drawText(now[0]));
    EXPECT_TRUE(client.dialogs.messages().empty());
}

// Real draws (an archive of imported ones) keep the lottery's name alone, in the notice and the tray's
// tooltip; made-up ones say so in both.
TEST_F(DrawNoticesTest, OnlyMadeUpDrawsAreMarked) {
    NotificationService service(bus);
    ASSERT_TRUE(client.start());
    takeADraw();
    settle();
    ASSERT_FALSE(service.calls.empty());
    EXPECT_EQ(service.calls[0].summary, kMadeUpSummary);
    EXPECT_TRUE(notices().tray().toolTip().startsWith(kMadeUpTitle + QLatin1Char('\n')));
    client.stop();

    testsupport::ServerOptions options{{"--source", "none", "--test-control", "--tick", "20"}};
    options.lotteryName = "天津时时彩";
    ServerProcess archive(options);
    const auto import = [&](int fromSequence, int toSequence) {
        std::string csv = "issue,result\n";
        for (int sequence = fromSequence; sequence <= toSequence; ++sequence) {
            char row[32];
            std::snprintf(row, sizeof row, "20190709%03d,%05d\n", sequence, sequence * 1237 % 100000);
            csv += row;
        }
        testsupport::TempDir directory;
        writeFile(directory.file("real.csv"), csv);
        testsupport::ChildProcess importing(testsupport::programPath("lottery-server"),
                                            {"import", directory.file("real.csv"), "--db",
                                             archive.databasePath(), "--deploy", archive.deployPath()},
                                            {}, directory.path().string());
        return importing.waitFor(std::chrono::seconds(30)) == 0;
    };
    // The server takes up what another process stored at its next tick.
    const auto latestIs = [&](const std::string& issue) {
        return testsupport::waitUntil(
            [&] { return net::plainGet(archive.baseUrl() + "/newphase") == issue; });
    };
    ASSERT_TRUE(import(1, 60));
    ASSERT_TRUE(latestIs("20190709060"));
    ShellHarness real(archive);
    real.options.notificationBus = clientBus;
    ASSERT_TRUE(real.start()) << ::testing::PrintToString(real.dialogs.messages());
    service.calls.clear();

    ASSERT_TRUE(import(61, 61));
    ASSERT_TRUE(latestIs("20190709061"));
    real.makeDrawDue();
    real.clockStep();
    ASSERT_EQ(real->drawSession().recentDraws().front().issueNumber(), "20190709061");
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return real->drawNotices()->notifier().idle(); }));
    ASSERT_FALSE(service.calls.empty());
    EXPECT_EQ(service.calls[0].summary, QStringLiteral("天津时时彩"));
    EXPECT_EQ(service.calls[0].body.toStdString(), drawText(real->drawSession().recentDraws().front()));
    EXPECT_TRUE(real->drawNotices()->tray().toolTip().startsWith(kTitle + QStringLiteral("\n第061期 · ")))
        << real->drawNotices()->tray().toolTip().toStdString();
}

// The body is plain text: escaped where the service reads markup, as it stands where it does not; the
// summary is never markup.
TEST_F(DrawNoticesTest, TheBodyIsEscapedWhereTheServiceReadsMarkup) {
    const struct {
        QStringList capabilities;
        QString body;
    } cases[] = {
        {{QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("9 &lt; b &gt; &amp; &quot;")},
        {{QStringLiteral("body")}, QStringLiteral("9 < b > & \"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capabilities.join(QLatin1Char(' ')).toStdString());
        NotificationService service(bus, c.capabilities);
        app::DesktopNotifier notifier({QStringLiteral("ssc"), QStringLiteral("ssc.desktop")}, clientBus, {});
        notifier.send({QStringLiteral("a<b>"), QStringLiteral("9 < b > & \"")}, app::NoticeKind::Draw);
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return notifier.idle(); }));
        ASSERT_EQ(service.calls.size(), 1u);
        EXPECT_EQ(service.calls[0].summary, QStringLiteral("a<b>"));
        EXPECT_EQ(service.calls[0].body, c.body);
        EXPECT_EQ(notifier.fallbacks(), 0);
    }
}

// 配置.ini in GBK, with and without the key, other sections and keys kept byte for byte; the tray
// menu's 桌面通知 shows the choice and changes it, and with it off no notice is sent.
TEST_F(DrawNoticesTest, TheChoiceIsKeptInTheSettingsFileAndOffSendsNone) {
    NotificationService service(bus);
    const std::string other = "[其他]\r\n名称=值\r\n";
    const std::string section = "[" + kSection + "]\r\n公式期数=3\r\n";
    writeFile(client.settingsFile(), text::utf8ToGbk(other + section + "桌面通知=0\r\n"));
    ASSERT_TRUE(client.start());
    EXPECT_FALSE(notices().enabled());
    EXPECT_FALSE(notices().tray().notificationsAction()->isChecked());
    takeADraw();
    settle();
    EXPECT_TRUE(service.calls.empty());

    notices().tray().notificationsAction()->trigger(); // on
    EXPECT_EQ(readFile(client.settingsFile()), text::utf8ToGbk(other + section + "桌面通知=1\r\n"));
    takeADraw();
    settle();
    EXPECT_FALSE(service.calls.empty());

    // Without the key notices are on; turning them off adds it to the section.
    client.stop();
    writeFile(client.settingsFile(), text::utf8ToGbk(section + other));
    ASSERT_TRUE(client.start());
    EXPECT_TRUE(notices().enabled());
    EXPECT_TRUE(notices().tray().notificationsAction()->isChecked());
    notices().tray().notificationsAction()->trigger(); // off
    EXPECT_EQ(readFile(client.settingsFile()), text::utf8ToGbk(section + "桌面通知=0\r\n" + other));
    service.calls.clear();
    takeADraw();
    settle();
    EXPECT_TRUE(service.calls.empty());
}

// Nobody takes the notices, on the bus or without one: they go to the tray's message, and the client
// goes on taking draws without a word.
TEST_F(DrawNoticesTest, WithoutANotificationServiceTheClientCarriesOn) {
    struct Case {
        const char* what;
        std::optional<QDBusConnection> bus;
    };
    const Case cases[] = {{"a bus without the service", clientBus},
                          {"no bus", QDBusConnection(QStringLiteral("ssc-test-no-bus"))}};
    for (const Case& c : cases) {
        client.options.notificationBus = c.bus;
        ASSERT_TRUE(client.start()) << c.what;
        const draws::DrawRecord before = client->drawSession().recentDraws().front();
        const draws::DrawRecord drawn = takeADraw();
        EXPECT_NE(drawn, before) << c.what;
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return notices().notifier().fallbacks() >= 1; }))
            << c.what;
        EXPECT_NE(takeADraw(), drawn) << c.what;
        EXPECT_TRUE(client.dialogs.messages().empty()) << c.what;
    }
}

// The tray menu's two other entries: 显示主窗口 brings a minimised window back, 退出 closes it as the
// close button does.
TEST_F(DrawNoticesTest, TheTrayMenuShowsTheWindowAndQuits) {
    ASSERT_TRUE(client.start());
    app::MainWindow* window = client->mainWindow();
    const auto texts = [&] {
        QStringList names;
        for (const QAction* action : notices().tray().menu().actions()) {
            if (!action->isSeparator()) {
                names << action->text();
            }
        }
        return names;
    };
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("显示主窗口"), QStringLiteral("桌面通知"),
                                    QStringLiteral("退出")}));
    EXPECT_TRUE(notices().tray().notificationsAction()->isCheckable());

    window->showMinimized();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window->isMinimized(); }));
    notices().tray().showWindowAction()->trigger();
    EXPECT_TRUE(
        testsupport::processEventsUntil([&] { return !window->isMinimized() && window->isVisible(); }));

    QSignalSpy closed(window, &app::MainWindow::closedByUser);
    notices().tray().quitAction()->trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
