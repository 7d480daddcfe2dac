/*
 * Moves UTF-8 strings and integers from the program into the main window's widgets, and reads two
 * of its inputs back as integers. Each call fetches the widgets anew from the window, which is
 * held by reference and so must outlive the adapter.
 */
#include "app/main_window_adapter.h"

#include "app/bet_count_edit.h"
#include "app/main_window.h"
#include "text/number.h"
#include "text/utf8.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

namespace app {
namespace {

QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void MainWindowAdapter::showCountdown(const std::string& text) {
    window_.controls().countdown->setText(toQt(text));
}

void MainWindowAdapter::addHistoryRow(const std::string& issue, const std::string& digits) {
    auto* row = new QTreeWidgetItem({toQt(issue), toQt(digits)});
    // The tree widget takes ownership of the row, so the bare new needs no matching delete.
    window_.controls().history->insertTopLevelItem(0, row);
}

void MainWindowAdapter::showCurrentDraw(const std::string& issue, const std::string& digits) {
    const auto& controls = window_.controls();
    controls.currentIssue->setText(toQt(issue));
    // The number of labels bounds the loop, not the text: "40712" fills labels 0 to 4 with one
    // character each, and a sixth character would be ignored.
    for (size_t i = 0; i < controls.digits.size(); ++i) {
        const int digit = text::textToInt(text::utf8Mid(digits, i, 1));
        controls.digits[i]->setText(QString::number(digit));
    }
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
    // The zero does not carry over to a restart, because startClock passes its interval again.
    clock->setInterval(0);
}

int MainWindowAdapter::readPeriodChoice() const {
    return text::textToInt(window_.controls().periodChoice->currentText().toStdString());
}

int MainWindowAdapter::readBetCount() const {
    return text::textToInt(window_.controls().betEdit->text().toStdString());
}

void MainWindowAdapter::writeBetCount(int count) {
    window_.controls().betEdit->setValue(count);
}

} // namespace app
