#include "app/web_panel_page.h"
#include "clock/clock.h"
#include "tests/app/browser_stand_in.h"
#include "tests/support/qt/qt_wait.h"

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

    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeTyped, true));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked, true));
    EXPECT_TRUE(browser.opened.isEmpty());

    page.setStartupDone(true);
    struct Case {
        QUrl url;
        Page::NavigationType type;
        bool mainFrame;
        bool userActed; // the user clicked or pressed Enter just before
        bool keepsPage; // the panel does not navigate
        bool opened;    // the address went to the browser
    };
    const Case cases[] = {
        {kWeb, Page::NavigationTypeLinkClicked, true, true, true, true},
        {kWeb, Page::NavigationTypeFormSubmitted, true, true, true, true},
        // The page moving on by itself stays in neither place, even when the engine calls it a link.
        {kWeb, Page::NavigationTypeLinkClicked, true, false, true, false},
        {kWeb, Page::NavigationTypeFormSubmitted, true, false, true, false},
        {kWeb, Page::NavigationTypeRedirect, true, true, true, false},
        {kWeb, Page::NavigationTypeOther, true, true, true, false},
        {kWeb, Page::NavigationTypeReload, true, true, true, false},
        {file, Page::NavigationTypeLinkClicked, true, true, true, false},
        {QUrl(QStringLiteral("mailto:a@b.c")), Page::NavigationTypeLinkClicked, true, true, true, false},
        // Frames of the page still load their own content; a link the user follows inside one leaves.
        {kWeb, Page::NavigationTypeOther, false, false, false, false},
        {kWeb, Page::NavigationTypeLinkClicked, false, true, true, true},
        {kWeb, Page::NavigationTypeLinkClicked, false, false, true, false},
    };
    for (const Case& c : cases) {
        // Longer ago than counts as the user's, and longer than the browser's pace.
        clock.advanceMs(app::WebPanelPage::kUserInputWindowMs + 1);
        if (c.userActed) {
            page.noteUserInput();
        }
        const qsizetype before = browser.opened.size();
        EXPECT_EQ(page.openLinkOutside(c.url, c.type, c.mainFrame), c.keepsPage)
            << c.url.toString().toStdString();
        EXPECT_EQ(browser.opened.size() - before, c.opened ? 1 : 0) << c.url.toString().toStdString();
    }
}

TEST_F(WebPanelPageTest, WhileStartupsPageLoadsOnlyItsOwnStepsNavigate) {
    app::WebPanelPage page(nullptr, clock);
    page.setStartupDone(true);
    // Nothing listens there; the checks below run before the event loop could end the load.
    page.loadHome(QUrl(QStringLiteral("http://127.0.0.1:9/home")));

    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeRedirect, true));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeTyped, true));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeOther, true));
    EXPECT_FALSE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked, true)); // a script's move
    EXPECT_TRUE(browser.opened.isEmpty());
    // What the user follows or sends leaves the panel as it does after the load.
    page.noteUserInput();
    EXPECT_TRUE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked, true));
    nextSecond();
    page.noteUserInput();
    EXPECT_TRUE(page.openLinkOutside(kWeb, Page::NavigationTypeFormSubmitted, true));
    EXPECT_EQ(browser.opened, (QList<QUrl>{kWeb, kWeb}));
}

TEST_F(WebPanelPageTest, AtMostOneAddressASecondGoesToTheBrowser) {
    app::WebPanelPage page(nullptr, clock);
    page.setStartupDone(true);
    page.noteUserInput();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(page.openLinkOutside(kWeb, Page::NavigationTypeLinkClicked, true)); // kept, never shown
    }
    EXPECT_EQ(browser.opened.size(), 1);
    clock.advanceMs(app::WebPanelPage::kMinBrowserIntervalMs - 1);
    EXPECT_FALSE(page.sendToBrowser(kWeb));
    clock.advanceMs(1);
    EXPECT_TRUE(page.sendToBrowser(kWeb));
    EXPECT_EQ(browser.opened.size(), 2);
}

// The panel in a real web view, after start-up, with a page of two links the user can click.
class WebPanelInAView : public WebPanelPageTest {
protected:
    void SetUp() override {
        page = new app::WebPanelPage(&view, clock);
        view.setPage(page);
        view.resize(259, 702);
        view.show();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->setHtml(QStringLiteral("<html><body style='margin:0'>"
                                     "<a id='blank' target='_blank' href='https://example.invalid/new' "
                                     "style='display:block;width:200px;height:100px'>new</a>"
                                     "<a id='link' href='http://example.invalid/offer' "
                                     "style='display:block;width:200px;height:100px'>offer</a>"
                                     "</body></html>"),
                      QUrl(QStringLiteral("http://panel.invalid/advert.html")));
        ASSERT_TRUE(loaded.wait(20'000));
        ASSERT_TRUE(loaded.first().first().toBool());
        page->setStartupDone(true);
    }

    QVariant evaluate(const QString& script) {
        QVariant result;
        page->runJavaScript(script,
                            [&](const QVariant& value) { result = value.isValid() ? value : QVariant(0); });
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return result.isValid(); }));
        return result;
    }

    // Gives what a script started time to reach the page's decision.
    void settle() {
        evaluate(QStringLiteral("1"));
        QTest::qWait(300);
    }

    // Clicks of the user's, as the desktop delivers them to the view, until the browser is handed an
    // address: a view that has only just shown its page may not take the first click yet.
    bool clickUntilOpened(QPoint at) {
        for (int tries = 0; tries < 40 && browser.opened.isEmpty(); ++tries) {
            QWidget* input = view.focusProxy();
            if (input != nullptr) {
                QTest::mouseClick(input, Qt::LeftButton, {}, at);
            }
            testsupport::processEventsUntil([&] { return !browser.opened.isEmpty(); },
                                            std::chrono::milliseconds(500));
        }
        return !browser.opened.isEmpty();
    }
    static constexpr QPoint kBlankLink{50, 50};
    static constexpr QPoint kLink{50, 150};

    QWebEngineView view;
    app::WebPanelPage* page = nullptr;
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
    page->runJavaScript(QStringLiteral("location.href = 'https://example.invalid/moved'"));
    page->runJavaScript(QStringLiteral("location.href = 'file:///etc/passwd'"));
    page->runJavaScript(QStringLiteral("document.getElementById('link').click()"));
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

} // namespace
