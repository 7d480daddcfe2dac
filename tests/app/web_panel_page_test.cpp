#include "app/web_panel_page.h"
#include "clock/clock.h"
#include "tests/app/browser_stand_in.h"
#include "tests/support/qt/qt_wait.h"
#include "tests/support/server_control.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

using Page = QWebEnginePage;
const QUrl kWeb(QStringLiteral("https://example.invalid/"));

// A page whose browser openings are paced by a clock the test moves.
class WebPanelPageTest : public ::testing::Test {
protected:
    // The next opening is due: a second has passed.
    void nextSecond() { clock.advanceMs(app::WebPanelPage::kMinBrowserIntervalMs); }

    clocks::ManualClock clock;
    apptest::BrowserStandIn browser;
};

TEST_F(WebPanelPageTest, AfterStartupOnlyWhatTheUserFollowsOrSendsLeaves) {
    app::WebPanelPage page(nullptr, clock);
    const QUrl file(QStringLiteral("file:///etc/passwd"));

    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeTyped));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked));
    EXPECT_TRUE(browser.opened.isEmpty());

    page.setStartupDone(true);
    // The same for the main frame and every frame inside it (the frames in a real view: below).
    struct Case {
        QUrl url;
        Page::NavigationType type;
        bool userActed; // the user clicked or pressed Enter just before
        bool keepsPage; // the panel does not navigate
        bool opened;    // the address went to the browser
    };
    const Case cases[] = {
        {kWeb, Page::NavigationTypeLinkClicked, true, true, true},
        {kWeb, Page::NavigationTypeFormSubmitted, true, true, true},
        // The page moving on by itself stays in neither place, even when the engine calls it a link.
        {kWeb, Page::NavigationTypeLinkClicked, false, true, false},
        {kWeb, Page::NavigationTypeFormSubmitted, false, true, false},
        {kWeb, Page::NavigationTypeRedirect, true, true, false},
        {kWeb, Page::NavigationTypeOther, true, true, false},
        {kWeb, Page::NavigationTypeOther, false, true, false},
        {kWeb, Page::NavigationTypeReload, true, true, false},
        {file, Page::NavigationTypeLinkClicked, true, true, false},
        {QUrl(QStringLiteral("mailto:a@b.c")), Page::NavigationTypeLinkClicked, true, true, false},
    };
    for (const Case& c : cases) {
        // Longer ago than counts as the user's, and longer than the browser's pace.
        clock.advanceMs(app::WebPanelPage::kUserInputWindowMs + 1);
        if (c.userActed) {
            page.noteUserInput();
        }
        const qsizetype before = browser.opened.size();
        EXPECT_EQ(page.openLinkOutside(c.url, c.type), c.keepsPage) << c.url.toString().toStdString();
        EXPECT_EQ(browser.opened.size() - before, c.opened ? 1 : 0) << c.url.toString().toStdString();
    }
}

TEST_F(WebPanelPageTest, WhileStartupsPageLoadsOnlyItsOwnStepsNavigate) {
    app::WebPanelPage page(nullptr, clock);
    page.setStartupDone(true);
    // Nothing listens there; the checks below run before the event loop could end the load.
    page.loadHome(QUrl(QStringLiteral("http://127.0.0.1:9/home")));

    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeRedirect));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeTyped));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeOther));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked)); // a script's move
    EXPECT_TRUE(browser.opened.isEmpty());
    // What the user follows or sends leaves the panel as it does after the load.
    page.noteUserInput();
    EXPECT_TRUE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked));
    nextSecond();
    page.noteUserInput();
    EXPECT_TRUE(page.openLinkOutside(kWeb, Page::NavigationTypeFormSubmitted));
    EXPECT_EQ(browser.opened, (QList<QUrl>{kWeb, kWeb}));
}

TEST_F(WebPanelPageTest, AtMostOneAddressASecondGoesToTheBrowser) {
    app::WebPanelPage page(nullptr, clock);
    page.setStartupDone(true);
    page.noteUserInput();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked)); // kept, never shown
    }
    EXPECT_EQ(browser.opened.size(), 1);
    clock.advanceMs(app::WebPanelPage::kMinBrowserIntervalMs - 1);
    EXPECT_FALSE(page.sendToBrowser(kWeb));
    clock.advanceMs(1);
    EXPECT_TRUE(page.sendToBrowser(kWeb));
    EXPECT_EQ(browser.opened.size(), 2);
}

// A panel page that counts the navigations it is asked to decide, so a test knows a decision was made.
class CountingPanelPage : public app::WebPanelPage {
public:
    using WebPanelPage::WebPanelPage;
    int asked = 0;
    bool lastInMainFrame = false;
    bool lastAccepted = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        ++asked;
        lastInMainFrame = isMainFrame;
        lastAccepted = WebPanelPage::acceptNavigationRequest(url, type, isMainFrame);
        return lastAccepted;
    }
};

// The panel page in a real web view of the panel's size.
class WebPanelView : public WebPanelPageTest {
protected:
    void SetUp() override {
        page = new CountingPanelPage(&view, clock);
        view.setPage(page);
        view.resize(259, 702);
        view.show();
    }

    QVariant evaluate(const QString& script) {
        QVariant result;
        page->runJavaScript(script,
                            [&](const QVariant& value) { result = value.isValid() ? value : QVariant(0); });
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return result.isValid(); }));
        return result;
    }
    QString textOf(const char* selector) {
        return evaluate(QStringLiteral("document.querySelector(\"%1\").textContent")
                            .arg(QString::fromUtf8(selector)))
            .toString();
    }

    // Shows the markup as if it came from `base`; true once it has loaded.
    bool showHtml(const QString& html, const QUrl& base) {
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->setHtml(html, base);
        return loaded.wait(20'000) && loaded.first().first().toBool();
    }

    // Waits until what the page's scripts set off so far has reached the browser's side: the renderer
    // answers a script of the test's only after the tasks queued before it, and what those tasks asked
    // for (a navigation, a new window) travels the frame's channel ahead of the answer.
    void settle() { evaluate(QStringLiteral("1")); }

    QWebEngineView view;
    CountingPanelPage* page = nullptr;
};

// The panel in a real web view, after start-up, with a page of two links the user can click.
class WebPanelInAView : public WebPanelView {
protected:
    void SetUp() override {
        WebPanelView::SetUp();
        ASSERT_TRUE(
            showHtml(QStringLiteral("<html><body style='margin:0'>"
                                    "<a id='blank' target='_blank' href='https://example.invalid/new' "
                                    "style='display:block;width:200px;height:100px'>new</a>"
                                    "<a id='link' href='http://example.invalid/offer' "
                                    "style='display:block;width:200px;height:100px'>offer</a>"
                                    "</body></html>"),
                     QUrl(QStringLiteral("http://panel.invalid/advert.html"))));
        page->setStartupDone(true);
    }

    // Clicks of the user's, as the desktop delivers them to the view, until the browser is handed an
    // address: a view that has only just shown its page may not take the first click yet. A click it
    // takes hands its address over within a few milliseconds.
    bool clickUntilOpened(QPoint at) {
        for (int tries = 0; tries < 400 && browser.opened.isEmpty(); ++tries) {
            QWidget* input = view.focusProxy();
            if (input != nullptr) {
                QTest::mouseClick(input, Qt::LeftButton, {}, at);
            }
            testsupport::processEventsUntil([&] { return !browser.opened.isEmpty(); },
                                            std::chrono::milliseconds(50));
        }
        return !browser.opened.isEmpty();
    }
    static constexpr QPoint kBlankLink{50, 50};
    static constexpr QPoint kLink{50, 150};
};

TEST_F(WebPanelInAView, TheUsersClickOpensTheLinkInTheBrowserAndThePanelKeepsItsPage) {
    const QUrl shown = page->url();
    ASSERT_TRUE(clickUntilOpened(kLink));
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid/offer"))});
    EXPECT_EQ(page->url(), shown);
    EXPECT_TRUE(evaluate(QStringLiteral("document.getElementById('link') !== null")).toBool());
}

TEST_F(WebPanelInAView, AScriptMovesThePageNowhere) {
    const QUrl shown = page->url();
    const int asked = page->asked;
    page->runJavaScript(QStringLiteral("location.href = 'https://example.invalid/moved'"));
    page->runJavaScript(QStringLiteral("location.href = 'file:///etc/passwd'"));
    page->runJavaScript(QStringLiteral("document.getElementById('link').click()"));
    // The three moves are decided before the user clicks: one decided after the click would count as the
    // user's.
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return page->asked >= asked + 3; }));
    settle();
    clock.advanceMs(app::WebPanelPage::kMinBrowserIntervalMs);
    ASSERT_TRUE(clickUntilOpened(kLink)); // the user's own click still goes out, and only it
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.invalid/offer"))});
    EXPECT_EQ(page->url(), shown);
}

TEST_F(WebPanelInAView, ScriptsCannotOpenWindows) {
    // window.open answers null when the engine refuses it.
    EXPECT_TRUE(evaluate(QStringLiteral("window.open('https://example.invalid/popup') === null")).toBool());
    EXPECT_TRUE(evaluate(QStringLiteral("window.open('') === null")).toBool());
    // A link that asks for a new window, clicked by a script rather than the user, opens none either.
    page->runJavaScript(QStringLiteral("document.getElementById('blank').click()"));
    settle();
    EXPECT_TRUE(page->findChildren<QWebEnginePage*>().isEmpty());
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(WebPanelInAView, TheUsersClickOnALinkForANewWindowOpensItInTheBrowser) {
    page->setUnusedWindowLifetimeMs(60'000);
    ASSERT_TRUE(clickUntilOpened(kBlankLink));
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/new"))});
    // The page made for the new window went as soon as it had handed its address over.
    EXPECT_TRUE(
        testsupport::processEventsUntil([&] { return page->findChildren<QWebEnginePage*>().isEmpty(); }));
}

// A panel of the lottery server's pages: a server that draws only when the test says so, and whose
// panel page asks for news every 50 ms.
class WebPanelWithServer : public WebPanelView {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::ServerProcess(testsupport::quietServer({"--panel-poll", "50"}));
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static QUrl address(const char* path) { return QUrl(QString::fromStdString(server->baseUrl() + path)); }

    // Runs the script and waits until the page has decided the navigation it asked for.
    void navigateByScript(const QString& script) {
        const int before = page->asked;
        page->runJavaScript(script);
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return page->asked > before; }))
            << script.toStdString();
        settle();
    }

    static testsupport::ServerProcess* server;
};
testsupport::ServerProcess* WebPanelWithServer::server = nullptr;

// After start-up a frame inside the page follows the main frame's rule: nothing a script does moves it
// on. The frame shows the server's latest issue, from the page's own origin so that the test can read it.
class WebPanelFrames : public WebPanelWithServer {
protected:
    void SetUp() override {
        WebPanelView::SetUp();
        ASSERT_TRUE(
            showHtml(QStringLiteral("<html><body><iframe id='frame' name='frame' src='/newphase'></iframe>"
                                    "<form id='post' method='post' action='/newphase' target='frame'>"
                                    "<input name='a' value='1'></form></body></html>"),
                     address("/advert.html")));
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return !frameText().isEmpty(); }));
        // A mark on the frame's document: it goes when the frame loads anything.
        evaluate(
            QStringLiteral("document.getElementById('frame').contentDocument.body.dataset.mark = 'kept'"));
    }

    QString frameText() {
        return evaluate(
                   QStringLiteral("(function () { var d = document.getElementById('frame').contentDocument;"
                                  " return d && d.body ? d.body.textContent : ''; })()"))
            .toString();
    }
    bool frameKept() {
        return evaluate(QStringLiteral("document.getElementById('frame').contentDocument.body.dataset.mark"
                                       " === 'kept'"))
            .toBool();
    }
};

TEST_F(WebPanelFrames, BeforeStartupEndsAScriptStillLoadsAFrame) {
    page->runJavaScript(QStringLiteral("document.getElementById('frame').src = '/panel'"));
    EXPECT_TRUE(
        testsupport::processEventsUntil([&] { return frameText().contains(QStringLiteral("今日开奖")); }));
}

TEST_F(WebPanelFrames, AfterStartupNothingAScriptDoesMovesAFrame) {
    page->setStartupDone(true);
    const QString scripts[] = {
        // a scripted frame load, a frame that moves itself on, a frame refresh, a form posted into a frame
        QStringLiteral("document.getElementById('frame').src = '/panel'"),
        QStringLiteral("document.getElementById('frame').contentWindow.location.href = '/panel'"),
        QStringLiteral("document.getElementById('frame').contentWindow.location.reload()"),
        QStringLiteral("document.getElementById('post').submit()"),
    };
    for (const QString& script : scripts) {
        navigateByScript(script);
        EXPECT_FALSE(page->lastInMainFrame) << script.toStdString();
        EXPECT_FALSE(page->lastAccepted) << script.toStdString();
        EXPECT_TRUE(frameKept()) << script.toStdString();
    }
    // A frame a script adds stays empty.
    navigateByScript(QStringLiteral("var added = document.createElement('iframe'); added.id = 'added';"
                                    " added.src = '/panel'; document.body.appendChild(added)"));
    EXPECT_FALSE(page->lastAccepted);
    EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('added').contentDocument.body.textContent"))
                  .toString()
                  .toStdString(),
              "");
    EXPECT_TRUE(browser.opened.isEmpty());
}

// The server's panel page in the panel as the client shows it: a new draw appears in place, with no
// navigation for the panel's rules to stop.
TEST_F(WebPanelWithServer, TheServersPageShowsANewDrawInPlace) {
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->loadHome(address("/panel"));
    ASSERT_TRUE(loaded.wait(20'000));
    page->setStartupDone(true);
    const QUrl shown = page->url();
    const int navigations = page->asked;
    // The list's rows of draws, its row of titles aside.
    const auto drawsListed = [&] {
        return evaluate(QStringLiteral("document.querySelectorAll('#today tr').length - 1")).toInt();
    };
    const int drawsBefore = drawsListed();
    // A mark on the list's newest row: it stays when the list only gains the new row.
    evaluate(QStringLiteral("document.querySelector('#today tr:nth-child(2)').dataset.mark = 'kept'"));

    ASSERT_TRUE(testsupport::drawNow(*server));
    const auto newest = testsupport::newestDraws(*server, 1);
    ASSERT_EQ(newest.size(), 1u);
    const QString issue = QString::fromStdString(newest.front().displayIssue());
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return textOf("#draw h1").contains(issue); }))
        << textOf("#draw h1").toStdString();
    EXPECT_EQ(textOf("#draw .latest").toStdString(), newest.front().result);
    // The trend's first row and the list's first row are the new draw, above the rows the list had.
    EXPECT_EQ(textOf("#trend tr:nth-child(2) td").toStdString(), newest.front().sequence);
    EXPECT_EQ(textOf("#today tr:nth-child(2) td").toStdString(), newest.front().displayIssue());
    EXPECT_EQ(
        evaluate(QStringLiteral("document.querySelector('#today tr:nth-child(3)').dataset.mark")).toString(),
        QStringLiteral("kept"));
    EXPECT_EQ(drawsListed(), drawsBefore + 1);
    EXPECT_TRUE(textOf("#today h2").contains(QStringLiteral("共%1期").arg(drawsBefore + 1)))
        << textOf("#today h2").toStdString();
    EXPECT_EQ(page->asked, navigations);
    EXPECT_EQ(page->url(), shown);
    EXPECT_TRUE(browser.opened.isEmpty());
}

// The omission table under today's draws moves on with the new draw in place: the drawn digit of each
// position to 0, every other one a draw further.
TEST_F(WebPanelWithServer, ANewDrawUpdatesTheOmissionTableInPlace) {
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->loadHome(address("/panel"));
    ASSERT_TRUE(loaded.wait(20'000));
    page->setStartupDone(true);
    const int navigations = page->asked;
    const auto omissions = [&] {
        std::vector<std::vector<int>> rows;
        const QString table =
            evaluate(QStringLiteral(
                         "Array.from(document.querySelectorAll('#stats tr.omission')).map(function (row) {"
                         " return Array.from(row.querySelectorAll('td')).map(function (cell) {"
                         " return cell.textContent; }).join(','); }).join(';')"))
                .toString();
        for (const QString& row : table.split(u';', Qt::SkipEmptyParts)) {
            rows.emplace_back();
            for (const QString& cell : row.split(u',')) {
                rows.back().push_back(cell.toInt());
            }
        }
        return rows;
    };
    const auto before = omissions();
    ASSERT_EQ(before.size(), 5u);
    evaluate(QStringLiteral("document.getElementById('stats').dataset.mark = 'kept'"));

    ASSERT_TRUE(testsupport::drawNow(*server));
    const auto newest = testsupport::newestDraws(*server, 1);
    ASSERT_EQ(newest.size(), 1u);
    const std::string result = newest.front().result;
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return omissions() != before; }));
    const auto after = omissions();
    ASSERT_EQ(after.size(), 5u);
    for (size_t position = 0; position < 5; ++position) {
        ASSERT_EQ(after[position].size(), 10u);
        for (size_t digit = 0; digit < 10; ++digit) {
            const bool drawn = size_t(result[position] - '0') == digit;
            EXPECT_EQ(after[position][digit], drawn ? 0 : before[position][digit] + 1)
                << "position " << position << " digit " << digit << " of " << result;
        }
    }
    EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('stats').dataset.mark")).toString(),
              QStringLiteral("kept"));
    EXPECT_EQ(page->asked, navigations);
    EXPECT_TRUE(browser.opened.isEmpty());
}

// The page is one for phones and desktop browsers too, but in the client's narrow panel it keeps the
// look it was made for there: 13-px text and 12-px tables, nothing wider than the panel, round balls,
// the light scheme.
TEST_F(WebPanelWithServer, TheServersPageKeepsItsNarrowLookInThePanel) {
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->loadHome(address("/panel"));
    ASSERT_TRUE(loaded.wait(20'000));
    const QString layout =
        evaluate(
            QStringLiteral(
                "var root = document.documentElement;"
                "var size = function (selector) {"
                " return getComputedStyle(document.querySelector(selector)).fontSize; };"
                "var oval = Array.from(document.querySelectorAll('.ball, td.hit b')).filter(function (b) {"
                " var box = b.getBoundingClientRect(); return Math.abs(box.width - box.height) > 0.5; });"
                "[size('body'), size('#trend td'), size('#today td'), size('#stats td'),"
                " root.scrollWidth - root.clientWidth, document.querySelectorAll('td.hit b').length > 0,"
                " oval.length, getComputedStyle(document.body).backgroundColor].join(' ')"))
            .toString();
    EXPECT_EQ(layout.toStdString(), "13px 12px 12px 11px 0 true 0 rgb(255, 248, 240)");
}

// The panel is drawn, not only laid out: the page's red draw band reaches the view's pixels, in the
// software drawing the client chooses.
TEST_F(WebPanelWithServer, TheServersPageIsDrawnInTheView) {
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->loadHome(address("/panel"));
    ASSERT_TRUE(loaded.wait(20'000));
    const auto bandIsRed = [&] {
        const QColor band = view.grab().toImage().pixelColor(5, 5);
        return band.red() > 150 && band.green() < 80 && band.blue() < 80;
    };
    EXPECT_TRUE(testsupport::processEventsUntil(bandIsRed))
        << view.grab().toImage().pixelColor(5, 5).name().toStdString();
}

} // namespace
