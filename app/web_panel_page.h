#pragma once
// The page of the main window's web panel. Until start-up has finished it navigates normally, and for
// as long as the page start-up asked for is still loading that load goes on (links the user follows and
// forms the user sends excepted); otherwise every navigation of the panel is cancelled, and an http or
// https address is opened in the user's browser instead, so the panel keeps its page. Other schemes are
// ignored.

#include <QUrl>
#include <QWebEnginePage>
#include <functional>

namespace app {

class WebPanelPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit WebPanelPage(QObject* parent = nullptr);

    // Start-up's page. Its load (redirects included) runs in the panel even when it gets under way
    // after start-up has finished.
    void loadHome(const QUrl& url);

    // From now on navigations leave the panel.
    void setStartupDone(bool done) { startupDone_ = done; }
    bool startupDone() const { return startupDone_; }

    // A navigation the panel was asked for. True when it is taken outside and the panel keeps its page:
    // an http or https address opens in the browser, any other is dropped. False when the panel
    // navigates there itself. This is the decision behind acceptNavigationRequest, open to tests.
    bool openLinkOutside(const QUrl& url, NavigationType type, bool isMainFrame);

    // Only http and https addresses ever reach the browser.
    static bool opensOutside(const QUrl& url);

    // How long a page asked for by a new window lives when it never navigates.
    static constexpr int kUnusedWindowLifetimeMs = 5000;
    void setUnusedWindowLifetimeMs(int lifetimeMs) { unusedWindowLifetimeMs_ = lifetimeMs; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool startupDone_ = false;
    bool homeLoading_ = false;
    int unusedWindowLifetimeMs_ = kUnusedWindowLifetimeMs;
};

} // namespace app
