#pragma once
// The display operations through which the shell writes into the main window.

#include <string>

namespace app {

class MainWindow;

class MainWindowAdapter {
public:
    static constexpr int kClockIntervalMs = 100;

    explicit MainWindowAdapter(MainWindow& window) : window_(window) {}

    // The countdown label: two-digit minutes, "：", two-digit seconds, or "正在开奖……".
    void showCountdown(const std::string& text);
    // A new top row of the history list.
    void addHistoryRow(const std::string& issue, const std::string& digits);
    // The current-issue label and the five digit labels; a missing or non-digit character shows 0.
    void showCurrentDraw(const std::string& issue, const std::string& digits);
    // Window caption and title label.
    void setTitle(const std::string& text);
    // Runs the draw-clock timer every 100 ms.
    void startClock();
    // Stops the draw-clock timer.
    void stopClock();
    // The period choice as an integer; 0 when nothing is chosen.
    int readPeriodChoice() const;
    // The bet-count box as an integer.
    int readBetCount() const;
    void writeBetCount(int count);

private:
    MainWindow& window_;
};

} // namespace app
