#include "app/web_panel_page.h"

#include <QDesktopServices>
#include <QTimer>

namespace app {
namespace {

void openInBrowser(const QUrl& url) {
    if (WebPanelPage::opensOutside(url)) {
        // A failure to start the browser is not reported; the panel keeps its page either way.
        QDesktopServices::openUrl(url);
    }
}

// A page for a link that asks for a new window: its first navigation goes to the browser and the page
// goes away, so no window ever opens inside the client. A page that never navigates (a script's empty
// window) goes away after a while as well.
class OutsideLinkPage : public QWebEnginePage {
public:
    explicit OutsideLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame) {
            openInBrowser(url);
            deleteLater();
        }
        return false;
    }
};

} // namespace

WebPanelPage::WebPanelPage(QObject* parent) : QWebEnginePage(parent) {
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
    openInBrowser(url);
    return true;
}

bool WebPanelPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return !openLinkOutside(url, type, isMainFrame);
}

QWebEnginePage* WebPanelPage::createWindow(WebWindowType) {
    auto* page = new OutsideLinkPage(profile(), this);
    // Cancelled with the page when it navigated (and went) first.
    QTimer::singleShot(unusedWindowLifetimeMs_, page, &QObject::deleteLater);
    return page;
}

} // namespace app
