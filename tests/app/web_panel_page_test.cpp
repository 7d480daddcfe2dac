#include "app/web_panel_page.h"
#include "tests/app/browser_stand_in.h"
#include "tests/support/qt/qt_wait.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

TEST(WebPanelPage, NavigatesItselfUntilStartupIsDone) {
    app::WebPanelPage page;
    using Page = QWebEnginePage;
    const QUrl web(QStringLiteral("https://example.invalid/"));
    const QUrl file(QStringLiteral("file:///etc/passwd"));
    apptest::BrowserStandIn browser;

    EXPECT_FALSE(page.openLinkOutside(web, Page::NavigationTypeTyped, true));
    EXPECT_FALSE(page.openLinkOutside(web, Page::NavigationTypeLinkClicked, true));
    EXPECT_TRUE(browser.opened.isEmpty());

    page.setStartupDone(true);
    EXPECT_TRUE(page.openLinkOutside(web, Page::NavigationTypeLinkClicked, true));
    EXPECT_TRUE(page.openLinkOutside(web, Page::NavigationTypeRedirect, true));
    EXPECT_TRUE(page.openLinkOutside(file, Page::NavigationTypeLinkClicked, true));
    EXPECT_TRUE(
        page.openLinkOutside(QUrl(QStringLiteral("mailto:a@b.c")), Page::NavigationTypeLinkClicked, true));
    // Frames of the page still load their own content; a link followed inside one leaves.
    EXPECT_FALSE(page.openLinkOutside(web, Page::NavigationTypeOther, false));
    EXPECT_TRUE(page.openLinkOutside(web, Page::NavigationTypeLinkClicked, false));
    EXPECT_EQ(browser.opened, (QList<QUrl>{web, web, web}));
}

TEST(WebPanelPage, WhileStartupsPageLoadsOnlyItsOwnStepsNavigate) {
    app::WebPanelPage page;
    using Page = QWebEnginePage;
    const QUrl web(QStringLiteral("https://example.invalid/"));
    apptest::BrowserStandIn browser;
    page.setStartupDone(true);
    // Nothing listens there; the checks below run before the event loop could end the load.
    page.loadHome(QUrl(QStringLiteral("http://127.0.0.1:9/home")));

    EXPECT_FALSE(page.openLinkOutside(web, Page::NavigationTypeRedirect, true));
    EXPECT_FALSE(page.openLinkOutside(web, Page::NavigationTypeTyped, true));
    EXPECT_FALSE(page.openLinkOutside(web, Page::NavigationTypeOther, true));
    EXPECT_TRUE(browser.opened.isEmpty());
    // What the user follows or sends leaves the panel as it does after the load.
    EXPECT_TRUE(page.openLinkOutside(web, Page::NavigationTypeLinkClicked, true));
    EXPECT_TRUE(page.openLinkOutside(web, Page::NavigationTypeFormSubmitted, true));
    EXPECT_EQ(browser.opened, (QList<QUrl>{web, web}));
}

TEST(WebPanelPage, LinksAfterStartupOpenInTheBrowserAndThePanelKeepsItsPage) {
    QWebEngineView view;
    auto* page = new app::WebPanelPage(&view);
    view.setPage(page);
    view.resize(259, 702);
    view.show();

    const QUrl panelUrl(QStringLiteral("http://panel.invalid/advert.html"));
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->setHtml(QStringLiteral("<html><body>"
                                 "<a id='link' href='http://example.invalid/offer'>offer</a>"
                                 "<a id='blank' target='_blank' href='https://example.invalid/new'>new</a>"
                                 "</body></html>"),
                  panelUrl);
    ASSERT_TRUE(loaded.wait(20'000));
    ASSERT_TRUE(loaded.first().first().toBool());
    const QUrl shown = page->url();

    apptest::BrowserStandIn browser;
    page->setStartupDone(true);
    page->runJavaScript(QStringLiteral("document.getElementById('link').click()"));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return browser.opened.size() == 1; }));
    EXPECT_EQ(browser.opened.last(), QUrl(QStringLiteral("http://example.invalid/offer")));

    // Other schemes are dropped; the page moving on by itself leaves too.
    page->runJavaScript(QStringLiteral("location.href = 'file:///etc/passwd'"));
    page->runJavaScript(QStringLiteral("location.href = 'https://example.invalid/moved'"));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return browser.opened.size() == 2; }));
    EXPECT_EQ(browser.opened.last(), QUrl(QStringLiteral("https://example.invalid/moved")));

    page->runJavaScript(QStringLiteral("document.getElementById('blank').click()"));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return browser.opened.size() == 3; }));
    EXPECT_EQ(browser.opened.last(), QUrl(QStringLiteral("https://example.invalid/new")));

    EXPECT_EQ(page->url(), shown);
    QVariant stillThere;
    page->runJavaScript(QStringLiteral("document.getElementById('link') !== null"),
                        [&](const QVariant& result) { stillThere = result; });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return stillThere.isValid(); }));
    EXPECT_TRUE(stillThere.toBool());
}

TEST(WebPanelPage, AWindowThatNeverNavigatesGoesAway) {
    QWebEngineView view;
    auto* page = new app::WebPanelPage(&view);
    page->setUnusedWindowLifetimeMs(200);
    view.setPage(page);
    view.show();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->setHtml(QStringLiteral("<html><body>panel</body></html>"),
                  QUrl(QStringLiteral("http://panel.invalid/")));
    ASSERT_TRUE(loaded.wait(20'000));

    apptest::BrowserStandIn browser;
    page->setStartupDone(true);
    const auto windows = [&] { return page->findChildren<QWebEnginePage*>().size(); };
    page->runJavaScript(QStringLiteral("window.open('')"));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return windows() == 1; }));
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return windows() == 0; }));
    EXPECT_TRUE(browser.opened.isEmpty());
}

} // namespace
