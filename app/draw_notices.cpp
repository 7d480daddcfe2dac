/*
 * Turns the draws taken at one clock step into desktop notices, under an on/off choice held in the
 * settings file, enabled_ and the tray menu's check mark. onDrawsTaken builds the texts and sends
 * them through notifier_, whose callback shows a notice through tray_. setEnabled changes the
 * choice and keeps all three in step.
 */
#include "app/draw_notices.h"

#include "app/settings_file.h"
#include "text/number.h"

namespace app {
namespace {

constexpr const char* kOn = "1";
constexpr const char* kOff = "0";

bool readChoice(const SettingsFile& settings) {
    return text::textToInt(settings.read(kNotificationsKey, kOn)) != 0;
}

} // namespace

Notice drawNotice(const std::string& lotteryName, const draws::DrawRecord& draw) {
    QString digits;
    for (const QChar digit : QString::fromStdString(draw.result)) {
        if (!digits.isEmpty()) {
            digits += QLatin1Char(' ');
        }
        digits += digit;
    }
    return {QString::fromStdString(lotteryName),
            QStringLiteral("第%1期开奖：%2").arg(QString::fromStdString(draw.sequence), digits)};
}

Notice settledRowNotice(const plans::SettledRow& row) {
    const QString outcome = row.state == plans::RowState::Hit ? QStringLiteral("中") : QStringLiteral("挂");
    return {QString::fromStdString(row.planName) + QLatin1Char(' ') + outcome,
            QString::fromStdString(row.line)};
}

// Members are built in their declared order: tray_ needs enabled_ first. The lambdas hold this, so
// the object must stay at one address.
DrawNotices::DrawNotices(Setup setup, TrayIcon::Handlers tray)
    : settings_(setup.settings), lotteryName_(std::move(setup.lotteryName)), enabled_(readChoice(settings_)),
      tray_(setup.identity.appName, enabled_,
            {tray.showWindow, [this](bool on) { setEnabled(on); }, tray.quit}),
      notifier_(setup.identity, std::move(setup.bus),
                [this](const Notice& notice) { tray_.showMessage(notice.summary, notice.body); }) {}

void DrawNotices::onDrawsTaken(const std::vector<DrawClock::TakenDraw>& taken) {
    if (!enabled_ || taken.empty()) {
        return;
    }
    // back() is the newest draw: three draws with two settled rows give one draw notice, then two
    // row notices.
    notifier_.send(drawNotice(lotteryName_, taken.back().draw), NoticeKind::Draw);
    for (const DrawClock::TakenDraw& draw : taken) {
        if (draw.settled) {
            notifier_.send(settledRowNotice(*draw.settled), NoticeKind::SettledRow);
        }
    }
}

void DrawNotices::setEnabled(bool on) {
    // Also ends the call if setChecked below leads back here through the tray's handler.
    if (on == enabled_) {
        return;
    }
    enabled_ = on;
    settings_.write(kNotificationsKey, on ? kOn : kOff);
    tray_.notificationsAction()->setChecked(on);
}

} // namespace app
