#include "app/web_panel_page.h"

#include <QDesktopServices>
#include <QTimer>
#include <QWebEngineSettings>

namespace app {
namespace {

// A page for a link that asks for a new window: its first navigation goes to the browser and the page
// goes away, so no window ever opens inside the client. A page that never navigates goes away after a
// while as well.
class OutsideLinkPage : public QWebEnginePage {
public:
    explicit OutsideLinkPage(WebPanelPage& panel) : QWebEnginePage(panel.profile(), &panel), panel_(panel) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame) {
            panel_.sendToBrowser(url);
            deleteLater();
        }
        return false;
    }

private:
    WebPanelPage& panel_;
};

} // namespace

WebPanelPage::WebPanelPage(QObject* parent, const clocks::Clock& clock)
    : QWebEnginePage(parent), clock_(clock) {
    // Without a click of the user's, window.open is refused by the engine itself.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(this, &QWebEnginePage::loadFinished, this, [this] { homeLoading_ = false; });
}

void WebPanelPage::loadHome(const QUrl& url) {
    homeLoading_ = true;
    setUrl(url);
}

bool WebPanelPage::opensOutside(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool WebPanelPage::sendToBrowser(const QUrl& url) {
    const int64_t nowMs = clock_.monotonicMs();
    if (!opensOutside(url) || (lastBrowserMs_ && nowMs - *lastBrowserMs_ < kMinBrowserIntervalMs)) {
        return false;
    }
    lastBrowserMs_ = nowMs;
    // A failure to start the browser is not reported; the panel keeps its page either way.
    QDesktopServices::openUrl(url);
    return true;
}

bool WebPanelPage::openLinkOutside(const QUrl& url, NavigationType type, bool isMainFrame) {
    // While start-up's page loads, its own steps (redirects, scripts) go on; what the user follows does not.
    const bool byUser = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted;
    if (!startupDone_ || (homeLoading_ && isMainFrame && !byUser)) {
        return false;
    }
    // Frames inside the page load their own content; only a link the user follows in a frame leaves.
    if (!isMainFrame && type != NavigationTypeLinkClicked) {
        return false;
    }
    if (byUser) {
        sendToBrowser(url);
    }
    return true;
}

bool WebPanelPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return !openLinkOutside(url, type, isMainFrame);
}

QWebEnginePage* WebPanelPage::createWindow(WebWindowType) {
    auto* page = new OutsideLinkPage(*this);
    // Cancelled with the page when it navigated (and went) first.
    QTimer::singleShot(unusedWindowLifetimeMs_, page, &QObject::deleteLater);
    return page;
}

} // namespace app
