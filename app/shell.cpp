/*
 * Builds the client's long-lived objects in dependency order and runs start-up as a chain of
 * steps, where a step that fails returns false and stops the rest. start() reads the deployment
 * settings before anything that needs the server, then makes the window with its helpers,
 * connects, loads the first draws and shows the window last. After that, work arrives through
 * callbacks: the window's handlers call the commands and the draw clock, and the clock's listeners
 * feed the notices. These callbacks look members up through the shell, so the order of creation
 * and of teardown matters.
 */
#include "app/shell.h"

#include "app/commands.h"
#include "app/connecting_window.h"
#include "app/draw_clock.h"
#include "app/draw_notices.h"
#include "app/installation.h"
#include "app/main_window.h"
#include "app/main_window_adapter.h"
#include "app/settings_file.h"
#include "app/startup_connection.h"
#include "app/update_hook.h"
#include "draws/deployment.h"
#include "draws/init_endpoints.h"
#include "text/number.h"
#include "ui/message_boxes.h"
#include "ui/placement.h"
#include "update/updater_image.h"

#include <filesystem>

namespace app {
namespace {

const clocks::Clock& clockOf(const ShellOptions& options) {
    return options.clock ? *options.clock : clocks::systemClock();
}

// The plans report in the shell's message boxes.
class DialogsPlanReporter final : public plans::PlanReporter {
public:
    explicit DialogsPlanReporter(ui::Dialogs& dialogs) : dialogs_(dialogs) {}
    void report(const std::string& message) override { dialogs_.showMessage(message); }

private:
    ui::Dialogs& dialogs_;
};

} // namespace

// options_ is the first member, so clockOf() reads the moved-in copy and not the emptied
// parameter; the manager, session and state are likewise declared before planView_, which is built
// from them.
Shell::Shell(ShellOptions options)
    : options_(std::move(options)),
      planView_(planManager_, session_, state_.planSettings, clockOf(options_)) {
    if (options_.dialogs == nullptr) {
        ownDialogs_ = ui::programDialogs();
        dialogs_ = ownDialogs_.get();
    } else {
        dialogs_ = options_.dialogs;
    }
    if (options_.onConnectingCloseRequest) {
        notice_.setCloseRequestHandler(options_.onConnectingCloseRequest);
    }
    // Made once dialogs_ is settled, as the reporter keeps a reference to what it points at.
    planReporter_ = std::make_unique<DialogsPlanReporter>(*dialogs_);
    planView_.setReporter(planReporter_.get());
}

Shell::~Shell() {
    notice_.close();
    // The clock, the notices and the commands refer to the window: they go first.
    drawClock_.reset();
    // The clock's listeners dereference notices_, so the clock had to go before it.
    notices_.reset();
    commands_.reset();
    // planView_ is a plain member and outlives the adapter whose text target it was given; the
    // target is unhooked first and the plan name kept.
    planView_.setTarget(nullptr, planView_.planName());
    adapter_.reset();
    window_.reset();
}

bool Shell::start() {
    removeLeftoverUpdater();
    readBuildConstants();

    const Installation installation = readInstallation(options_.runDirectory);
    state_.installedByPackage = installation.byPackage;
    const std::string deployFile =
        options_.deployPath.empty() ? net::deployPath(installation.deployDirectory) : options_.deployPath;
    const draws::DeploymentLoad deploy = draws::loadDeployment(deployFile);
    if (!deploy.ok) {
        dialogs_->showMessage(deploy.error);
        return false;
    }
    deploy_ = deploy.settings;
    // Built from the member deploy_, not the local load result; the watcher below takes the API
    // and the calendar, so both come first.
    api_ = std::make_unique<draws::ServerApi>(deploy_);
    // The one lottery calendar of the client: the draw watcher counts issues with it, the plans take
    // the day's issue count from it.
    calendar_ = std::make_unique<draws::LotteryCalendar>(deploy.calendar());
    watcher_ = std::make_unique<draws::DrawWatcher>(*api_, *calendar_, clockOf(options_));

    createMainWindow();
    if (!runStartupSequence()) {
        // A failed step can leave the connecting notice open, so it is closed here.
        notice_.close();
        return false;
    }
    return true;
}

void Shell::removeLeftoverUpdater() {
    state_.updaterPath = update::updaterPathIn(options_.runDirectory);
    // The error_code overload does not throw: a missing file or a failed removal does not stop
    // start-up.
    std::error_code ignored;
    std::filesystem::remove(state_.updaterPath, ignored);
}

void Shell::readBuildConstants() {
    state_.constants = options_.constants;
    const BetRangeParse parse = parseBetRange(state_.constants.planNames);
    // A missing pattern is reported but does not end start-up; parse.range is used either way.
    if (parse.patternMissing) {
        dialogs_->showMessage(kBetRangePatternFailure);
    }
    state_.betRange = parse.range;
    state_.planSettings.betBaseName = parse.range.baseName;
}

void Shell::createMainWindow() {
    window_ = std::make_unique<MainWindow>(clockOf(options_));
    adapter_ = std::make_unique<MainWindowAdapter>(*window_);
    // Still without a path: runStartupSequence() assigns the real file into this same object, so a
    // reference to it taken here stays valid.
    settings_ = std::make_unique<SettingsFile>();
    commands_ = std::make_unique<Commands>(state_, *adapter_, *settings_, *dialogs_, planView_);
    drawClock_ = std::make_unique<DrawClock>(
        DrawClock::Parts{session_, *watcher_, *api_, *adapter_, planView_, *dialogs_});
    // Each handler looks up commands_ or drawClock_ when it fires, so both are made before the
    // handlers are connected.
    adapter_->connectHandlers({
        .copyPlan = [this] { commands_->copyPlan(); },
        .clearAndRebuild = [this] { commands_->clearAndRebuild(); },
        .applyPeriodChoice = [this] { commands_->applyPeriodChoice(); },
        .changeBetCount = [this] { commands_->changeBetCount(); },
        .syncBetEdit = [this] { commands_->syncBetEdit(); },
        .syncBetSlider = [this] { commands_->syncBetSlider(); },
        .clockTick = [this] { drawClock_->onClockTick(); },
    });
}

bool Shell::startupDone() const {
    // There is no adapter before createMainWindow() has run, which counts as not done.
    return adapter_ && adapter_->startupDone();
}

bool Shell::runStartupSequence() {
    const std::string workingDirectory = options_.workingDirectory.empty()
                                             ? std::filesystem::current_path().string()
                                             : options_.workingDirectory;
    state_.settingsPath = workingDirectory + "/" + kSettingsFileName;
    *settings_ = SettingsFile(state_.settingsPath, state_.constants.appName);
    if (settings_->refusedLink()) {
        dialogs_->showMessage(settings_->refusalText());
    }
    settings_->makeWritable();
    // With no stored choice, or a refused file, the text "3" is used; loadInitialData() applies
    // the choice later through the commands.
    adapter_->choosePeriod(text::textToInt(settings_->read(kPeriodKey, "3")));

    notice_.show(kConnectingMessage);
    adapter_->setTitle(state_.constants.appName);
    // The period panel is white from the start (the window's layout); the design-time history row goes.
    adapter_->clearHistory();

    if (!connectToServer() || !loadInitialData()) {
        return false;
    }
    finishStartup();
    return true;
}

bool Shell::connectToServer() {
    // A set option wins even when it is an empty string; only an unset one falls back to the
    // deployment settings.
    const std::string primary =
        options_.primaryInitUrl ? *options_.primaryInitUrl : draws::primaryInitUrl(deploy_);
    const std::string fallback =
        options_.fallbackInitUrl ? *options_.fallbackInitUrl : std::string(draws::kFallbackInitUrl);
    const StartupConnection step{*api_,
                                 notice_,
                                 *dialogs_,
                                 {primary, fallback},
                                 state_.constants.appId,
                                 hintsLocalServer(state_.installedByPackage, deploy_)};
    if (!connectUntilQuit(step)) {
        return false;
    }
    initInfo_ = api_->initInfo();
    if (initInfo_.drawsource == draws::kGeneratedDrawSource) {
        // Made-up draws are never passed off as real: the title says so where a person looks.
        adapter_->setTitle(state_.constants.appName + std::string(kMadeUpTitleSuffix));
    }
    const auto& updateCheck = options_.updateCheck ? options_.updateCheck : checkForUpdateAtStartup;
    if (!updateCheck(state_, initInfo_, *dialogs_, notice_)) {
        return false;
    }
    // A refusal or a release left to the package manager closed the notice for its box; start-up goes
    // on for seconds yet, so the notice comes back rather than leaving the screen empty.
    notice_.show(kConnectingMessage);
    // From here on the plan view has a target, in time for the first plan text in
    // loadInitialData().
    planView_.setTarget(&adapter_->planTextTarget(), state_.constants.planNames);
    return true;
}

bool Shell::loadInitialData() {
    plans::PlanSettings plans; // every row kept, no reset after misses
    plans.planNames = plans::planNamesOf(state_.constants.planNames);
    plans.issuesPerDay = calendar_->issuesPerDay();
    planView_.setPlans(std::move(plans));
    if (!drawClock_->loadInitialDraws(initInfo_)) {
        return false;
    }
    // The first application of the period choice: it builds the plan text.
    commands_->applyPeriodChoice();
    return true;
}

void Shell::finishStartup() {
    adapter_->startClock();
    adapter_->finishStartup();
    // Laid out before the window is shown, so the panel is not seen moving.
    commands_->layoutBetPanel();
    adapter_->showWindow();
    notice_.close(); // only now: something stands on the screen all the time
    startDrawNotices();
}

void Shell::startDrawNotices() {
    const DesktopNotifier::Identity identity{QString::fromStdString(state_.constants.appName),
                                             QString::fromLatin1(family::kDesktopId)};
    // The window title read below already carries the suffix for made-up draws; the notices are
    // also given it separately.
    const bool madeUp = initInfo_.drawsource == draws::kGeneratedDrawSource;
    notices_ = std::make_unique<DrawNotices>(
        DrawNotices::Setup{*settings_, deploy_.lotteryName, madeUp ? kMadeUpTitleSuffix : "",
                           window_->windowTitle(), identity, options_.notificationBus},
        TrayIcon::Handlers{[this] { bringToFront(); }, {}, [this] { adapter_->closeByUser(); }});
    notices_->tray().showIfTrayAvailable();
    // Set only after notices_ exists, since the listener dereferences it. The draws loaded by
    // loadInitialDraws() came earlier, so they do not reach this listener.
    drawClock_->setDrawListener(
        [this](const std::vector<DrawClock::TakenDraw>& taken) { notices_->onDrawsTaken(taken); });
    drawClock_->setStepListener(
        [this](const std::string& countdown) { notices_->showStatus(session_.newestHeld(), countdown); });
}

void Shell::bringToFront() {
    if (startupDone()) {
        adapter_->bringToFront();
        return;
    }
    // Null when the connecting window is not up; the request is then dropped.
    if (ConnectingWindow* notice = notice_.window()) {
        ui::bringToFront(*notice);
    }
}

} // namespace app
