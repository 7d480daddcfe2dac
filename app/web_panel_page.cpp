#include "app/web_panel_page.h"

#include <QChildEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWidget>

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
    if (parent != nullptr && parent->isWidgetType()) {
        watchInputOf(parent);
    }
}

// The view renders into a child widget made later; every widget under the view is watched as it comes.
void WebPanelPage::watchInputOf(QObject* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

bool WebPanelPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
            watchInputOf(child);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            noteUserInput();
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            noteUserInput();
        }
        break;
    }
    default:
        break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

void WebPanelPage::noteUserInput() {
    lastUserInputMs_ = clock_.monotonicMs();
}

bool WebPanelPage::userActedJustNow() const {
    return lastUserInputMs_ && clock_.monotonicMs() - *lastUserInputMs_ <= kUserInputWindowMs;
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

bool WebPanelPage::openLinkOutside(const QUrl& url, NavigationType type) {
    // While start-up's page loads, its own steps (redirects, scripts, its frames' first content) go on;
    // what the user follows does not.
    const bool byUser =
        (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted) && userActedJustNow();
    if (!startupDone_ || (homeLoading_ && !byUser)) {
        return false;
    }
    if (byUser) {
        sendToBrowser(url);
    }
    return true;
}

bool WebPanelPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
    const bool keptPage = openLinkOutside(url, type);
    emit navigationDecided(url, keptPage);
    return !keptPage;
}

QWebEnginePage* WebPanelPage::createWindow(WebWindowType) {
    auto* page = new OutsideLinkPage(*this);
    // Cancelled with the page when it navigated (and went) first.
    QTimer::singleShot(unusedWindowLifetimeMs_, page, &QObject::deleteLater);
    return page;
}

} // namespace app
