/*
 * Carries out the main window's commands by moving values between the window adapter, the shared
 * AppState, the settings file and the plan view. The window holds what the user picked, and
 * AppState holds the applied period. Slider and box are synchronised only through the adapter,
 * without touching the plan or the settings.
 */
#include "app/commands.h"

#include "app/app_state.h"
#include "app/build_constants.h"
#include "app/main_window_adapter.h"
#include "app/settings_file.h"
#include "plans/plan_view.h"
#include "text/number.h"
#include "ui/dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

namespace app {

Commands::Commands(AppState& state, MainWindowAdapter& window, const SettingsFile& settings,
                   ui::Dialogs& dialogs, plans::PlanView& planView)
    : state_(state), window_(window), settings_(settings), dialogs_(dialogs), planView_(planView) {}

void Commands::copyPlan() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(window_.planText()));
    window_.showCopiedBalloon(kCopiedBalloonText);
}

void Commands::clearAndRebuild() {
    planView_.regenerate(state_.formulaPeriods());
    dialogs_.showMessage(kRebuiltMessage);
}

void Commands::applyPeriodChoice() {
    const int choice = window_.readPeriodChoice();
    if (choice == state_.formulaPeriods()) {
        return;
    }
    // The state changes first because the rebuild below takes its period from it.
    state_.planSettings.formulaPeriods = choice;
    settings_.write(kPeriodKey, std::to_string(choice));
    planView_.regenerate(state_.formulaPeriods());
}

void Commands::layoutBetPanel() {
    if (state_.betRange.empty()) {
        return;
    }
    window_.showBetStrip();
    const BetRange& range = state_.betRange;
    window_.setBetRange(range.min, range.max);
    // Widened to double before subtracting, so far-apart limits cannot overflow int; 25 to 75
    // gives 25 + 50 / 2 = 50.
    const double middle = range.min + (static_cast<double>(range.max) - range.min) / 2.0;
    const int stored = text::textToInt(settings_.read(kBetCountKey, text::numberToText(middle)));
    window_.moveBetSlider(stored);
    // The plan gets the position the slider reports, not the stored number, so both agree even if
    // the setting is out of range.
    planView_.setBetCount(window_.betSliderPosition());
}

void Commands::syncBetEdit() {
    window_.writeBetCount(window_.betSliderPosition());
}

void Commands::syncBetSlider() {
    window_.moveBetSlider(window_.readBetCount());
}

void Commands::changeBetCount() {
    const BetRange& range = state_.betRange;
    if (window_.readBetCount() < range.min) {
        window_.writeBetCount(range.min);
    } else if (window_.readBetCount() > range.max) {
        window_.writeBetCount(range.max);
    }
    // Read again, since either branch above may have rewritten the box.
    const int count = window_.readBetCount();
    if (!planView_.setBetCount(count)) {
        dialogs_.showMessage(kBetCountRefusedMessage);
        return;
    }
    settings_.write(kBetCountKey, std::to_string(count));
    dialogs_.showMessage(kBetCountChangedMessage);
}

} // namespace app
