/*
 * Carries out the main window's commands by moving values between the controls, the application
 * state, the settings file and the plan view. connectControls routes the signals here; period and
 * bet-count changes reach the plan view and are stored under their own keys. layoutBetPanel
 * prepares the bet-count strip from state_.betRange and the stored count. After that the slider
 * and the box mirror each other, but a new count reaches the plan only through changeBetCount.
 */
#include "app/commands.h"

#include "app/app_state.h"
#include "app/balloon_tip.h"
#include "app/bet_count_edit.h"
#include "app/build_constants.h"
#include "app/main_window.h"
#include "app/main_window_adapter.h"
#include "app/picture_button.h"
#include "app/plan_text_box.h"
#include "app/settings_file.h"
#include "plans/plan_view.h"
#include "text/number.h"
#include "ui/dialogs.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSlider>
#include <cmath>

namespace app {
namespace {

// Space kept between the bet-count strip and the plan text box below it.
constexpr int kStripGap = 11;

} // namespace

Commands::Commands(AppState& state, MainWindow& window, MainWindowAdapter& adapter,
                   const SettingsFile& settings, ui::Dialogs& dialogs, plans::PlanView& planView)
    : state_(state), window_(window), adapter_(adapter), settings_(settings), dialogs_(dialogs),
      planView_(planView) {}

// The lambdas capture this while the window is the connection's context, so this object must stay
// alive as long as the window can send these signals.
void Commands::connectControls() {
    const auto& controls = window_.controls();
    QObject::connect(controls.copyPlan, &QAbstractButton::clicked, &window_, [this] { copyPlan(); });
    QObject::connect(controls.clearPlan, &QAbstractButton::clicked, &window_, [this] { clearAndRebuild(); });
    QObject::connect(controls.applyPeriod, &QAbstractButton::clicked, &window_,
                     [this] { applyPeriodChoice(); });
    QObject::connect(controls.applyBetCount, &QAbstractButton::clicked, &window_,
                     [this] { changeBetCount(); });
    QObject::connect(controls.betSlider, &QSlider::valueChanged, &window_, [this] { syncBetEdit(); });
    QObject::connect(controls.betEdit, &BetCountEdit::focusLost, &window_, [this] { syncBetSlider(); });
}

void Commands::copyPlan() {
    const auto& controls = window_.controls();
    QGuiApplication::clipboard()->setText(QString::fromStdString(controls.planText->planText()));
    // The top centre of the copy button on the screen; the window has no border.
    const QPoint origin = window_.mapToGlobal(QPoint(0, 0));
    const QRect button = controls.copyPlan->geometry();
    // Half the width is cut to a whole pixel: a button 75 wide gives 37.
    const int x = origin.x() + button.x() + static_cast<int>(std::trunc(button.width() / 2.0));
    const int y = origin.y() + button.y();
    controls.copyBalloon->popUp(QString::fromUtf8(kCopiedBalloonText), QPoint(x, y));
}

void Commands::clearAndRebuild() {
    planView_.regenerate(state_.formulaPeriods());
    dialogs_.showMessage(kRebuiltMessage);
}

void Commands::applyPeriodChoice() {
    const int choice = adapter_.readPeriodChoice();
    // An unchanged choice costs no rebuild. formulaPeriods starts at 0, so the first call with any
    // other choice stores it and builds the plan.
    if (choice == state_.formulaPeriods()) {
        return;
    }
    // The state must change before regenerate, which is given the period from there.
    state_.planSettings.formulaPeriods = choice;
    settings_.write(kPeriodKey, std::to_string(choice));
    planView_.regenerate(state_.formulaPeriods());
}

// Must run only once: it takes the strip's space out of the plan box's current geometry, so a
// second call would shrink the box again.
void Commands::layoutBetPanel() {
    if (state_.betRange.empty()) {
        return;
    }
    const auto& controls = window_.controls();
    window_.useBackground(BackgroundLayout::WithBetStrip);
    QPalette white = controls.betStrip->palette();
    white.setColor(QPalette::Window, Qt::white);
    controls.betStrip->setPalette(white);
    // A plain child widget does not fill its background by itself, so the white palette would not
    // show without this.
    controls.betStrip->setAutoFillBackground(true);
    controls.betStrip->show();

    const QRect planBox = controls.planText->geometry();
    controls.betStrip->move(planBox.topLeft());
    const QRect strip = controls.betStrip->geometry();
    // The box gives up at the top what the strip and gap take, and its bottom edge stays put: with
    // top 100, height 400 and a strip 40 high, the new top is 151 and the height 349, still ending
    // at 500.
    const int planTop = strip.top() + strip.height() + kStripGap;
    controls.planText->setGeometry(planBox.left(), planTop, planBox.width(),
                                   planBox.height() - strip.height() - kStripGap);
    controls.periodPanel->move(controls.periodPanel->x(), planTop);

    const BetRange& range = state_.betRange;
    setBetRange(range.min, range.max);
    // The midpoint is the default when no count is stored: 25-75 gives 25 + 50 / 2 = 50.
    // Subtracting as double keeps a very wide range from overflowing int.
    const double middle = range.min + (static_cast<double>(range.max) - range.min) / 2.0;
    const int stored = text::textToInt(settings_.read(kBetCountKey, text::numberToText(middle)));
    controls.betSlider->setValue(stored);
    // Read back from the slider, which has held the stored count to its range: a stored 90 becomes
    // 75 for 25-75.
    planView_.setBetCount(controls.betSlider->value());
}

void Commands::setBetRange(int low, int high) {
    const auto& controls = window_.controls();
    controls.betSlider->setRange(low, high);
    controls.betEdit->setRange(low, high);
    controls.betSlider->setValue(low);
}

void Commands::syncBetEdit() {
    adapter_.writeBetCount(window_.controls().betSlider->value());
}

// The slider limits what was typed and signals only when its value changes; syncBetEdit then
// writes the limited count to the box. Writing the box does not send focusLost, so the two do not
// chase each other.
void Commands::syncBetSlider() {
    window_.controls().betSlider->setValue(adapter_.readBetCount());
}

void Commands::changeBetCount() {
    const BetRange& range = state_.betRange;
    if (adapter_.readBetCount() < range.min) {
        adapter_.writeBetCount(range.min);
    } else if (adapter_.readBetCount() > range.max) {
        adapter_.writeBetCount(range.max);
    }
    // Read again because the box may just have been corrected: for 25-75, a typed 10 is now 25 and
    // a typed 90 is 75.
    const int count = adapter_.readBetCount();
    // The plan view decides before anything is stored, so a refused count never replaces the last
    // good one in the settings.
    if (!planView_.setBetCount(count)) {
        dialogs_.showMessage(kBetCountRefusedMessage);
        return;
    }
    settings_.write(kBetCountKey, std::to_string(count));
    dialogs_.showMessage(kBetCountChangedMessage);
}

} // namespace app
