// Desktop notices of the running client, against a real lottery-server and a private session bus
// (dbus-daemon of its own) on which the test registers a small notification service.
#include "app/draw_notices.h"
#include "app/main_window.h"
#include "tests/app/shell_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/qt/qt_wait.h"
#include "tests/support/wait.h"
#include "text/encoding.h"

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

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

// The desktop's side: takes every Notify and answers with a fresh id; GetServerInformation answers too,
// so that a test can tell that everything sent before it has arrived.
class NotificationService final : public QDBusVirtualObject {
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QVariantMap hints;
    };

    explicit NotificationService(const PrivateBus& bus)
        : connection_(bus.connect(QStringLiteral("service"))) {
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
            calls.push_back({args[0].toString(), args[1].toUInt(), args[3].toString(), args[4].toString(),
                             qdbus_cast<QVariantMap>(args[6])});
            return connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(calls.size()))));
        }
        if (message.member() == QStringLiteral("GetServerInformation")) {
            return connection.send(message.createReply({QStringLiteral("test"), QStringLiteral("tessary"),
                                                        QStringLiteral("1"), QStringLiteral("1.2")}));
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    std::vector<Call> calls;

private:
    QDBusConnection connection_;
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
    // Everything the client sent the service before this has arrived.
    void settle() {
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

std::string drawText(const draws::DrawRecord& draw) {
    std::string digits;
    for (char digit : draw.result) {
        digits += (digits.empty() ? "" : " ") + std::string(1, digit);
    }
    return "第" + draw.sequence + "期开奖：" + digits;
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

    std::vector<NotificationService::Call> drawCalls;
    std::copy_if(service.calls.begin(), service.calls.end(), std::back_inserter(drawCalls),
                 [](const auto& call) { return call.summary == QStringLiteral("天津时时彩"); });
    ASSERT_EQ(drawCalls.size(), taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(drawCalls[i].body.toStdString(), drawText(taken[i]));
        EXPECT_EQ(drawCalls[i].appName, QString::fromStdString(kSection));
    }
    // Each draw's notice takes the place of the one before: the first call, whose id is 1.
    EXPECT_EQ(drawCalls[0].replacesId, 0u);
    EXPECT_EQ(drawCalls[1].replacesId, 1u);
    EXPECT_EQ(drawCalls[0].hints.value(QStringLiteral("desktop-entry")), QGuiApplication::desktopFileName());

    const std::string line = rowNotice()->body.toStdString();
    const bool hit = line.ends_with("→中");
    EXPECT_TRUE(hit || line.ends_with("→无")) << line;
    EXPECT_EQ(rowNotice()->summary, QString::fromUtf8(hit ? "后一大小 中" : "后一大小 挂"));
    EXPECT_NE(client->planView().planText().find(line + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(notices().notifier().fallbacks(), 0);
    EXPECT_TRUE(client.dialogs.messages().empty());
}

// Draws taken together, after the client missed some: one notice, of the newest, and every row they
// settled.
TEST_F(DrawNoticesTest, DrawsTakenTogetherAreToldByTheNewest) {
    NotificationService service(bus);
    ASSERT_TRUE(client.start());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(apptest::drawNow(server));
    }
    const draws::DrawRecord before = client->drawSession().recentDraws().front();
    client.makeDrawDue();
    client.clockStep();
    ASSERT_EQ(client->drawSession().recentDraws()[3], before) << "three draws taken";
    settle();
    ASSERT_GE(service.calls.size(), 2u) << "a row of three issues was settled";
    EXPECT_EQ(service.calls[0].summary, QStringLiteral("天津时时彩"));
    EXPECT_EQ(service.calls[0].body.toStdString(), drawText(client->drawSession().recentDraws()[0]));
    for (size_t i = 1; i < service.calls.size(); ++i) {
        EXPECT_TRUE(service.calls[i].summary.startsWith(QStringLiteral("后一大小 "))) << i;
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
