#include "app/draw_clock.h"

#include "app/draw_session.h"
#include "app/main_window_adapter.h"
#include "app/web_panel_page.h"
#include "draws/draw_watcher.h"
#include "plans/plan_view.h"
#include "ui/dialogs.h"

#include <QCoreApplication>

namespace app {

void DrawClock::onClockTick() {
    if (tickDivider_ < kTicksPerStep - 1) {
        ++tickDivider_;
        return;
    }
    tickDivider_ = 0;
    step();
    if (stepListener_) {
        stepListener_(parts_.watcher.countdownText());
    }
}

void DrawClock::step() {
    const std::string countdown = parts_.watcher.countdownText();
    if (!countdown.empty()) {
        parts_.window.showCountdown(countdown);
        return;
    }
    parts_.window.showCountdown(kDrawingText);
    QCoreApplication::processEvents();
    if (!takingDraws_ && parts_.session.pollLatest(parts_.watcher)) {
        takingDraws_ = true;
        takeNewDraw();
        takingDraws_ = false;
    }
}

void DrawClock::takeNewDraw() {
    // Copied first: window events run below, and a nested tick must not change the draw under us.
    const draws::DrawRecord arrived = parts_.session.latestPair().latest;
    parts_.window.showCurrentDraw(arrived.displayIssue(), arrived.result);
    QCoreApplication::processEvents();

    // A draw that already heads the history (the start-up poll failed, so the first poll brings it
    // again) is shown but neither settled nor listed a second time.
    if (parts_.session.heads(arrived)) {
        return;
    }
    std::vector<TakenDraw> taken;
    for (const draws::DrawRecord& draw : parts_.watcher.drawsToTake(parts_.session.newestHeld(), arrived)) {
        taken.push_back(takeDraw(draw));
    }
    if (drawListener_ && !taken.empty()) {
        drawListener_(taken);
    }
}

DrawClock::TakenDraw DrawClock::takeDraw(const draws::DrawRecord& draw) {
    TakenDraw taken{draw, parts_.planView.onNewDraw(draw)};
    parts_.session.putInFront(draw);
    parts_.window.addHistoryRow(draw.displayIssue(), draw.result);
    return taken;
}

bool DrawClock::queryRecentDraws(int count, std::vector<draws::DrawRecord>& out) {
    draws::DrawTable table;
    if (!parts_.api.fetchRecentDraws(count, table)) {
        parts_.dialogs.showMessage(kRecentDrawsFailure + parts_.api.lastError());
        return false;
    }
    // More rows than asked do not fit: the answer is not trusted at all.
    if (parts_.api.lastAnsweredRows() > static_cast<size_t>(count)) {
        parts_.api.setLastError(std::string(draws::kDrawTableFailurePrefix) + kTooManyRowsFailure +
                                std::to_string(count) + "期");
        parts_.dialogs.showMessage(kRecentDrawsFailure + parts_.api.lastError());
        return false;
    }
    out.assign(static_cast<size_t>(count), draws::DrawRecord{});
    for (size_t i = 0; i < table.size() && i < out.size(); ++i) {
        out[i] = draws::recordFromRow(table[i]);
    }
    return true;
}

bool DrawClock::loadInitialDraws(const draws::InitInfo& init) {
    QCoreApplication::processEvents();
    // The page comes from the server: only a web address is loaded into the panel.
    const QUrl page(QString::fromStdString(init.advert1));
    parts_.window.loadWebPanel(WebPanelPage::opensOutside(page) ? page : QUrl(QStringLiteral("about:blank")));
    QCoreApplication::processEvents();

    draws::DrawPair first;
    parts_.watcher.poll(first);
    std::vector<draws::DrawRecord> loaded;
    if (queryRecentDraws(kInitialDrawCount, loaded)) {
        parts_.session.replaceRecentDraws(std::move(loaded));
    }
    const std::vector<draws::DrawRecord>& recent = parts_.session.recentDraws();
    if (recent.empty()) {
        parts_.dialogs.showMessage(kNoDrawsFailure);
        return false;
    }
    parts_.window.showCurrentDraw(first.latest.displayIssue(), first.latest.result);
    for (auto draw = recent.rbegin(); draw != recent.rend(); ++draw) {
        parts_.window.addHistoryRow(draw->displayIssue(), draw->result);
    }
    return true;
}

} // namespace app
