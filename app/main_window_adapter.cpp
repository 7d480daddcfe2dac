/*
 * Carries out each display operation and reading of the main window by going straight to its
 * controls, converting between the program's UTF-8 strings and Qt's text on the way. Commands flow
 * the other way: connectHandlers hangs the caller's functions on the controls' signals, and those
 * functions can then call back into the read and write methods here. The adapter keeps no state
 * but a reference to the window, so the window must outlive it. Values set from code can raise the
 * same signals as the user's input, which matters most for the slider.
 */
#include "app/main_window_adapter.h"

#include "app/balloon_tip.h"
#include "app/bet_count_edit.h"
#include "app/main_window.h"
#include "app/picture_button.h"
#include "app/plan_text_box.h"
#include "app/web_panel_page.h"
#include "text/number.h"
#include "text/utf8.h"
#include "ui/placement.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>

namespace app {
namespace {

// The periods are 1 to 3 and the combo box's indexes 0 to 2, so period n sits at index n - 1.
constexpr int kPeriodChoices = 3;

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

// The lambda holds its own copy of the handler and drops the signal's arguments, such as the
// slider's new value, so a handler has to read what it needs through the adapter. The connection
// ends when the context object is destroyed.
template <typename Sender, typename Signal>
void connectHandler(Sender* sender, Signal signal, QObject* context, const std::function<void()>& handler) {
    if (handler) {
        QObject::connect(sender, signal, context, [handler] { handler(); });
    }
}

} // namespace

// Meant to be called once: a second call adds connections beside the first, and each command would
// then run twice.
void MainWindowAdapter::connectHandlers(const Handlers& handlers) {
    const auto& controls = window_.controls();
    connectHandler(controls.copyPlan, &QAbstractButton::clicked, &window_, handlers.copyPlan);
    connectHandler(controls.clearPlan, &QAbstractButton::clicked, &window_, handlers.clearAndRebuild);
    connectHandler(controls.applyPeriod, &QAbstractButton::clicked, &window_, handlers.applyPeriodChoice);
    connectHandler(controls.applyBetCount, &QAbstractButton::clicked, &window_, handlers.changeBetCount);
    // valueChanged also comes from setValue in code, so moveBetSlider and setBetRange can run this
    // handler too, though not when the value stays the same.
    connectHandler(controls.betSlider, &QSlider::valueChanged, &window_, handlers.syncBetEdit);
    connectHandler(controls.betEdit, &BetCountEdit::focusLost, &window_, handlers.syncBetSlider);
    connectHandler(controls.clock, &QTimer::timeout, &window_, handlers.clockTick);
    connectHandler(controls.rebuildKey, &QShortcut::activated, &window_, handlers.clearAndRebuild);
    // Ctrl+C copies what is selected in the plan box, and with nothing selected the whole plan, as 复制.
    QObject::connect(controls.copyKey, &QShortcut::activated, &window_,
                     [planText = controls.planText, copyPlan = handlers.copyPlan] {
                         // Asked at each key press, since the selection changes after the
                         // connection is made.
                         if (planText->textCursor().hasSelection()) {
                             planText->copy();
                         } else if (copyPlan) {
                             copyPlan();
                         }
                     });
}

void MainWindowAdapter::showCountdown(const std::string& text) {
    window_.controls().countdown->setText(toQt(text));
    // Must follow setText, because the spoken name is made from what the label shows.
    window_.nameCountdown();
}

void MainWindowAdapter::addHistoryRow(const std::string& issue, const std::string& digits) {
    auto* row = new QTreeWidgetItem({toQt(issue), toQt(digits)});
    // Inserting at 0 puts the latest call on top, so a list is filled from the oldest draw to the
    // newest. The tree owns the row from here on.
    window_.controls().history->insertTopLevelItem(0, row);
}

void MainWindowAdapter::clearHistory() {
    window_.controls().history->clear();
}

void MainWindowAdapter::showCurrentDraw(const std::string& issue, const std::string& digits) {
    const auto& controls = window_.controls();
    controls.currentIssue->setText(toQt(issue));
    for (size_t i = 0; i < controls.digits.size(); ++i) {
        // Going through an integer gives every label a digit: "127" shows 1 2 7 0 0.
        const int digit = text::textToInt(text::utf8Mid(digits, i, 1));
        controls.digits[i]->setText(QString::number(digit));
    }
    window_.nameDraw();
}

void MainWindowAdapter::setTitle(const std::string& text) {
    window_.controls().title->setText(toQt(text));
    window_.setWindowTitle(toQt(text));
}

void MainWindowAdapter::startClock() {
    window_.controls().clock->start(kClockIntervalMs);
}

void MainWindowAdapter::stopClock() {
    QTimer* clock = window_.controls().clock;
    clock->stop();
    // Comes after stop, as an interval of 0 on a running timer would fire on every pass of the
    // event loop. startClock gives the interval anew.
    clock->setInterval(0);
}

int MainWindowAdapter::readPeriodChoice() const {
    return text::textToInt(window_.controls().periodChoice->currentText().toStdString());
}

void MainWindowAdapter::choosePeriod(int period) {
    // Period 2 gives index 1; 0 or 4 gives -1, which clears the choice and makes readPeriodChoice
    // return 0.
    const int index = period >= 1 && period <= kPeriodChoices ? period - 1 : -1;
    window_.controls().periodChoice->setCurrentIndex(index);
}

int MainWindowAdapter::readBetCount() const {
    return text::textToInt(window_.controls().betEdit->text().toStdString());
}

void MainWindowAdapter::writeBetCount(int count) {
    window_.controls().betEdit->setValue(count);
}

int MainWindowAdapter::betSliderPosition() const {
    return window_.controls().betSlider->value();
}

void MainWindowAdapter::moveBetSlider(int position) {
    window_.controls().betSlider->setValue(position);
}

void MainWindowAdapter::setBetRange(int low, int high) {
    const auto& controls = window_.controls();
    controls.betSlider->setRange(low, high);
    controls.betEdit->setRange(low, high);
    // Set after the range, since the slider would clamp low to its old limits.
    controls.betSlider->setValue(low);
}

void MainWindowAdapter::showBetStrip() {
    window_.showBetStrip();
}

plans::PlanTextTarget& MainWindowAdapter::planTextTarget() {
    return *window_.controls().planText;
}

const std::string& MainWindowAdapter::planText() const {
    return window_.controls().planText->planText();
}

void MainWindowAdapter::showCopiedBalloon(const std::string& text) {
    const auto& controls = window_.controls();
    // The top centre of the copy button on the screen; the window has no border.
    const QPoint origin = window_.mapToGlobal(QPoint(0, 0));
    // The button sits directly in the window, so its geometry is already in window coordinates and
    // only the window's origin has to be added.
    const QRect button = controls.copyPlan->geometry();
    // At design size the button is 57 wide at 457: 28.5 is cut to 28, giving 485 from the window's
    // left edge.
    const int x = origin.x() + button.x() + static_cast<int>(std::trunc(button.width() / 2.0));
    const int y = origin.y() + button.y();
    controls.copyBalloon->popUp(toQt(text), QPoint(x, y));
}

void MainWindowAdapter::loadWebPanel(const QUrl& page) {
    window_.controls().webPage->loadHome(page);
}

void MainWindowAdapter::finishStartup() {
    window_.controls().webPage->setStartupDone(true);
}

bool MainWindowAdapter::startupDone() const {
    return window_.controls().webPage->startupDone();
}

void MainWindowAdapter::showWindow() {
    // The fitting and centring come before the window is brought up, so it first appears at its
    // final size and place.
    window_.openOnScreen();
    ui::bringToFront(window_);
}

void MainWindowAdapter::bringToFront() {
    ui::bringToFront(window_);
}

void MainWindowAdapter::closeByUser() {
    window_.closeByUser();
}

} // namespace app
