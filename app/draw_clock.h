#pragma once
// The draw clock: every third tick of the 100 ms timer it shows the countdown to the next draw; once the
// announced time has passed it shows "正在开奖……" and lets the draw watcher poll, and a new draw is shown,
// handed to the plan view, put in front of the recent draws and on top of the history list. Draws that
// came while the client was not looking (a gap before the new one) are taken first, oldest first, each
// as if it had arrived on time. At start-up the same parts load the 50 latest draws. The draws it takes
// are kept in the draw session; everything it shows goes through the main window's adapter.

#include "draws/draw_record.h"
#include "draws/server_api.h"
#include "plans/plan_view.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace draws {
class DrawWatcher;
}
namespace ui {
class Dialogs;
}

namespace app {

class DrawSession;
class MainWindowAdapter;

inline constexpr const char* kDrawingText = "正在开奖……";
inline constexpr const char* kRecentDrawsFailure = "查询最近开奖数据失败！";
inline constexpr const char* kNoDrawsFailure = "获取网络开奖数据失败！";
inline constexpr const char* kTooManyRowsFailure = "开奖数据格式错误：返回的期数多于所请求的";

class DrawClock {
public:
    // Draws loaded at start-up.
    static constexpr int kInitialDrawCount = 50;
    // The clock works on every third tick.
    static constexpr int kTicksPerStep = 3;

    // Everything is owned by the shell and outlives the clock.
    struct Parts {
        DrawSession& session; // the recent draws and the latest pair
        draws::DrawWatcher& watcher;
        draws::ServerApi& api;
        MainWindowAdapter& window;
        plans::PlanView& planView;
        ui::Dialogs& dialogs;
    };

    // A draw taken after start-up, settled and listed, with the row of the plan shown that it settled.
    struct TakenDraw {
        draws::DrawRecord draw;
        std::optional<plans::SettledRow> settled;
    };
    // Told of the draws taken at one step of the clock, oldest first: the new one, after those missed
    // before it.
    using DrawListener = std::function<void(const std::vector<TakenDraw>& taken)>;
    // Told at the end of every step of the clock, with the countdown text (empty once the draw is due).
    using StepListener = std::function<void(const std::string& countdown)>;

    explicit DrawClock(Parts parts) : parts_(parts) {}

    void setDrawListener(DrawListener listener) { drawListener_ = std::move(listener); }
    void setStepListener(StepListener listener) { stepListener_ = std::move(listener); }

    // The timer's handler.
    void onClockTick();

    // Start-up: the web panel's page, a first poll, the latest draws into the session and the history,
    // and the current draw; the shell then applies the period choice for the first time, which builds
    // the plan text. False, after its messages, when no draws could be loaded.
    bool loadInitialDraws(const draws::InitInfo& init);

    // The latest `count` draws as exactly `count` records (missing rows stay empty records). False, after
    // a message, when the server fails or answers more rows than asked; `out` is then unchanged.
    bool queryRecentDraws(int count, std::vector<draws::DrawRecord>& out);

private:
    // The countdown, or once it has run out a poll and the new draw it brings.
    void step();
    // The new draw of the latest pair: labels, then it and any draws missed before it to the plan view,
    // the recent draws and the history.
    void takeNewDraw();
    TakenDraw takeDraw(const draws::DrawRecord& draw);

    Parts parts_;
    DrawListener drawListener_;
    StepListener stepListener_;
    int tickDivider_ = 0;
    // Set while draws are taken: a tick nested in the window events they run polls nothing, so no
    // newer draw slips in between them.
    bool takingDraws_ = false;
};

} // namespace app
