#pragma once
// The one way into the main window: every display operation the shell, the draw clock and the commands
// perform on it, and the wiring of its controls to their commands. Nothing else writes into the window.

#include <QUrl>
#include <functional>
#include <string>

namespace plans {
class PlanTextTarget;
}

namespace app {

class MainWindow;

class MainWindowAdapter {
public:
    static constexpr int kClockIntervalMs = 100;

    // What the window's controls set off (the user's commands, the clock's ticks).
    struct Handlers {
        std::function<void()> copyPlan;          // 超级按钮_复制 clicked; Ctrl+C with nothing selected
        std::function<void()> clearAndRebuild;   // 超级按钮_清理计划 clicked; F5
        std::function<void()> applyPeriodChoice; // 超级按钮_期数切换 clicked
        std::function<void()> changeBetCount;    // 按钮_修改注数 clicked
        std::function<void()> syncBetEdit;       // 多功能条1 moved
        std::function<void()> syncBetSlider;     // 编辑框_注数 lost the focus
        std::function<void()> clockTick;         // 时钟_剩余开奖时间 ticked
    };

    explicit MainWindowAdapter(MainWindow& window) : window_(window) {}

    // Connects the controls to the handlers; a handler left empty is not connected.
    void connectHandlers(const Handlers& handlers);

    // The countdown label: two-digit minutes, "：", two-digit seconds, or "正在开奖……". A screen reader
    // is told each new text, as it is told each new draw.
    void showCountdown(const std::string& text);
    // A new top row of the history list.
    void addHistoryRow(const std::string& issue, const std::string& digits);
    // Every row of the history list goes.
    void clearHistory();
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
    // Chooses the period (1 to 3); any other value leaves nothing chosen.
    void choosePeriod(int period);
    // The bet-count box as an integer.
    int readBetCount() const;
    void writeBetCount(int count);
    // The bet-count slider.
    int betSliderPosition() const;
    void moveBetSlider(int position); // kept within its range
    // Slider and box take the range; the slider goes to its low end.
    void setBetRange(int low, int high);
    // The bet-count strip on its panel above the plan text box.
    void showBetStrip();

    // Where the plan view writes the plan text.
    plans::PlanTextTarget& planTextTarget();
    // The whole plan text as last written.
    const std::string& planText() const;
    // The copy confirmation, in a balloon at the top centre of the copy button.
    void showCopiedBalloon(const std::string& text);

    // The web panel starts loading start-up's page.
    void loadWebPanel(const QUrl& page);
    // From now on the web panel sends navigations outside.
    void finishStartup();
    bool startupDone() const;

    // Fitted to its screen and centred there, shown and brought to the front.
    void showWindow();
    // Restored from the task bar and brought to the front.
    void bringToFront();
    // What the close button does: the clock stops and the window closes.
    void closeByUser();

private:
    MainWindow& window_;
};

} // namespace app
