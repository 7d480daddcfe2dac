#pragma once
// The page of the main window's web panel. Until start-up has finished it navigates normally, and for
// as long as the page start-up asked for is still loading that load goes on, its frames' content with it
// (links the user follows and forms the user sends excepted). After that the panel keeps its page, in
// the main frame and in every frame inside it alike: a link the user follows or a form the user sends
// opens its http or https address in the user's browser instead, and every other navigation (a script
// moving the page or a frame on, a redirect, a refresh, a frame a script loads) is dropped; other
// schemes are dropped too. Scripts cannot open windows, and at most one address a second goes to the
// browser, so a page cannot flood the desktop with browser windows. A page that keeps itself up to date
// fetches its data with script and never navigates, so these rules leave it alone.
//
// The engine reports a script's move to another address as a followed link, so the user is told apart
// by the input itself: a navigation counts as the user's when the user clicked or pressed Enter or Space
// in the panel's view (the page's parent, watched with its children) shortly before.

#include "clock/clock.h"

#include <QUrl>
#include <QWebEnginePage>
#include <functional>
#include <optional>

namespace app {

class WebPanelPage : public QWebEnginePage {
    Q_OBJECT
public:
    // The clock paces the openings in the browser.
    explicit WebPanelPage(QObject* parent = nullptr, const clocks::Clock& clock = clocks::systemClock());

    // Start-up's page. Its load (redirects included) runs in the panel even when it gets under way
    // after start-up has finished.
    void loadHome(const QUrl& url);

    // From now on navigations leave the panel.
    void setStartupDone(bool done) { startupDone_ = done; }
    bool startupDone() const { return startupDone_; }

    // A navigation the panel was asked for, in the main frame or any frame inside it. True when the panel
    // keeps its page: the address went to the browser (a link the user followed, a form the user sent,
    // within the pace) or was dropped. False when the panel navigates there itself. This is the decision
    // behind acceptNavigationRequest, open to tests.
    bool openLinkOutside(const QUrl& url, NavigationType type);

    // Opens an http or https address in the browser, at most one a second; false when it was not sent.
    bool sendToBrowser(const QUrl& url);

    // The user clicked or pressed a key in the panel (the view's input calls it; so may tests).
    void noteUserInput();

    // How long after the user's input a navigation still counts as the user's.
    static constexpr int64_t kUserInputWindowMs = 2000;

    // Only http and https addresses ever reach the browser.
    static bool opensOutside(const QUrl& url);

    // The least time between two addresses sent to the browser.
    static constexpr int64_t kMinBrowserIntervalMs = 1000;

    // How long a page asked for by a new window lives when it never navigates.
    static constexpr int kUnusedWindowLifetimeMs = 5000;
    void setUnusedWindowLifetimeMs(int lifetimeMs) { unusedWindowLifetimeMs_ = lifetimeMs; }

signals:
    // The panel has decided a navigation it was asked for: kept (its page stays) or let through.
    void navigationDecided(const QUrl& url, bool keptPage);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchInputOf(QObject* widget);
    bool userActedJustNow() const;

    const clocks::Clock& clock_;
    bool startupDone_ = false;
    bool homeLoading_ = false;
    std::optional<int64_t> lastBrowserMs_;
    std::optional<int64_t> lastUserInputMs_;
    int unusedWindowLifetimeMs_ = kUnusedWindowLifetimeMs;
};

} // namespace app
