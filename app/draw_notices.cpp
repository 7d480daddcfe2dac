/*
 * Builds the texts of the desktop notices and of the tray's tooltip, and sends them out while the
 * user wants them. The free functions only turn records into text and hold no state. The class
 * keeps the on/off choice in a flag, read from the settings at construction and changed in
 * setEnabled, which brings flag, settings and menu entry into line. Draws go to the notifier as
 * one or two notices; the tooltip is refreshed whether notices are on or off.
 */
#include "app/draw_notices.h"

#include "app/settings_file.h"
#include "text/number.h"

#include <QStringList>
#include <algorithm>

namespace app {
namespace {

constexpr const char* kOn = "1";
constexpr const char* kOff = "0";

// Every number but 0 counts as on.
bool readChoice(const SettingsFile& settings) {
    return text::textToInt(settings.read(kNotificationsKey, kOn)) != 0;
}

} // namespace

Notice drawNotice(const std::string& lotteryName, const std::string& madeUpMark,
                  const draws::DrawRecord& draw) {
    QString digits;
    // The space goes in before each digit but the first, so "81556" becomes "8 1 5 5 6" with none
    // at the end.
    for (const QChar digit : QString::fromStdString(draw.result)) {
        if (!digits.isEmpty()) {
            digits += QLatin1Char(' ');
        }
        digits += digit;
    }
    return {QString::fromStdString(lotteryName + madeUpMark),
            QStringLiteral("第%1期开奖：%2").arg(QString::fromStdString(draw.sequence), digits)};
}

Notice settledRowsNotice(const std::vector<plans::SettledRow>& rows) {
    const auto hit = [](const plans::SettledRow& row) { return row.state == plans::RowState::Hit; };
    if (rows.size() == 1) {
        const QString outcome = hit(rows.front()) ? QStringLiteral("中") : QStringLiteral("挂");
        return {QString::fromStdString(rows.front().planName) + QLatin1Char(' ') + outcome,
                QString::fromStdString(rows.front().line)};
    }
    QStringList lines;
    for (const plans::SettledRow& row : rows) {
        lines << QString::fromStdString(row.line);
    }
    // The size is cast to a signed type because count_if gives a signed count: 9 rows with 7 hits
    // leave 9 - 7 = 2.
    const auto hits = std::count_if(rows.begin(), rows.end(), hit);
    return {QStringLiteral("结算 %1 行：中 %2，挂 %3")
                .arg(rows.size())
                .arg(hits)
                .arg(static_cast<qsizetype>(rows.size()) - hits),
            lines.join(QLatin1Char('\n'))};
}

QString statusToolTip(const QString& title, const draws::DrawRecord& current, const std::string& countdown) {
    const QString clock = countdown.empty() ? QString::fromUtf8(kDrawingText)
                                            : QStringLiteral("距下期 ") + QString::fromStdString(countdown);
    const QString issue = current.sequence.empty()
                              ? QString()
                              : QStringLiteral("第%1期 · ").arg(QString::fromStdString(current.sequence));
    return title + QLatin1Char('\n') + issue + clock;
}

// Members are initialised in the order the header declares them: title_ and enabled_ must stand
// before tray_, which is built from them, and tray_ before notifier_, whose callback shows
// messages through it.
DrawNotices::DrawNotices(Setup setup, const TrayIcon::Handlers& tray)
    : settings_(setup.settings), lotteryName_(std::move(setup.lotteryName)),
      madeUpMark_(std::move(setup.madeUpMark)), title_(std::move(setup.title)),
      enabled_(readChoice(settings_)),
      tray_(title_, enabled_, {tray.showWindow, [this](bool on) { setEnabled(on); }, tray.quit}),
      notifier_(
          setup.identity, std::move(setup.bus),
          [this](const Notice& notice) { tray_.showMessage(notice.summary, notice.body); }, tray.showWindow) {
}

void DrawNotices::onDrawsTaken(const std::vector<DrawClock::TakenDraw>& taken) {
    if (!enabled_ || taken.empty()) {
        return;
    }
    notifier_.send(drawNotice(lotteryName_, madeUpMark_, taken.back().draw), NoticeKind::Draw);
    std::vector<plans::SettledRow> settled;
    for (const DrawClock::TakenDraw& draw : taken) {
        if (draw.settled) {
            settled.push_back(*draw.settled);
        }
    }
    if (!settled.empty()) {
        notifier_.send(settledRowsNotice(settled), NoticeKind::SettledRows);
    }
}

void DrawNotices::showStatus(const draws::DrawRecord& current, const std::string& countdown) {
    tray_.setToolTip(statusToolTip(title_, current, countdown));
}

void DrawNotices::setEnabled(bool on) {
    if (on == enabled_) {
        return;
    }
    // The flag changes before the menu entry does, so a call that comes back here from setChecked
    // finds nothing to change and ends.
    enabled_ = on;
    settings_.write(kNotificationsKey, on ? kOn : kOff);
    tray_.notificationsAction()->setChecked(on);
}

} // namespace app
