#pragma once
// The user's commands in the main window: copy the plan, clear and rebuild it, switch the formula period,
// and choose the bet count on the bet-count strip (shown only when the plan names carry a bet range).

#include <string>

namespace plans {
class PlanView;
}
namespace ui {
class Dialogs;
}

namespace app {

struct AppState;
class MainWindowAdapter;
class SettingsFile;

// Texts the user sees.
inline constexpr const char* kCopiedBalloonText = "已复制到剪辑版";
inline constexpr const char* kRebuiltMessage = "清理成功！计划已经重新获取。";
inline constexpr const char* kBetCountChangedMessage = "更改获取注数成功！";
inline constexpr const char* kBetCountRefusedMessage = "更改获取注数失败！该注数无法使用。";

class Commands {
public:
    // The window is reached through its adapter alone.
    Commands(AppState& state, MainWindowAdapter& window, const SettingsFile& settings, ui::Dialogs& dialogs,
             plans::PlanView& planView);

    // The whole plan text box onto the clipboard, and a balloon at the top centre of the copy button.
    void copyPlan();
    // Rebuilds every plan over the recent draws, then says so.
    void clearAndRebuild();
    // Applies the chosen period when it differs from the applied one: stores it and rebuilds the plan.
    void applyPeriodChoice();
    // Once, at the end of start-up: shows and places the bet-count strip when there is a bet range.
    void layoutBetPanel();
    // Slider and box follow each other.
    void syncBetEdit();
    void syncBetSlider();
    // Holds the typed count to the range, rebuilds the single-bet plan with it, stores it and says so. A
    // count the bet type cannot hold (more single bets than it has numbers) changes and stores nothing,
    // and the user is told that it cannot be used.
    void changeBetCount();

private:
    AppState& state_;
    MainWindowAdapter& window_;
    const SettingsFile& settings_;
    ui::Dialogs& dialogs_;
    plans::PlanView& planView_;
};

} // namespace app
