#pragma once
// The client's main window: a fixed-size borderless window with the current draw and its countdown, the
// plan text, the history of draws, the web panel and the command buttons, built from its layout table
// (main_window_layout.h). Every control carries its name as objectName. The shell writes into the window
// only through MainWindowAdapter; the controls are open here for the adapter and for tests to read.

#include "app/window_background.h"
#include "clock/clock.h"
#include "ui/scaled_layout.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QShortcut;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QWebEngineView;

namespace ui {
class ScreenFit;
}

namespace app {

class BalloonTip;
class BetCountEdit;
class FocusRing;
class PictureButton;
class PlanTextBox;
class WebPanelPage;

namespace layout {
struct Control;
}

class MainWindow : public QWidget {
    Q_OBJECT
public:
    struct Controls {
        QLabel* title = nullptr;              // 透明标签_窗口标题
        PictureButton* minimise = nullptr;    // 图形按钮2
        PictureButton* close = nullptr;       // 图形按钮1
        QLabel* drawTab = nullptr;            // 透明标签1
        QLabel* currentIssue = nullptr;       // 透明标签_当前期号
        std::array<QLabel*, 5> digits{};      // 透明标签_开奖1..5
        QLabel* countdownCaption = nullptr;   // 透明标签17
        QLabel* countdown = nullptr;          // 透明标签_开奖时间
        QWidget* periodPanel = nullptr;       // 画板_期数设置
        QLabel* periodCaption = nullptr;      // 透明标签7
        QComboBox* periodChoice = nullptr;    // 组合框_公式期数
        PictureButton* applyPeriod = nullptr; // 超级按钮_期数切换
        QWidget* betStrip = nullptr;          // 画板1
        QSlider* betSlider = nullptr;         // 多功能条1
        BetCountEdit* betEdit = nullptr;      // 编辑框_注数
        QLabel* betUnit = nullptr;            // 透明标签5
        QPushButton* applyBetCount = nullptr; // 按钮_修改注数
        PlanTextBox* planText = nullptr;      // 编辑框_计划
        PictureButton* clearPlan = nullptr;   // 超级按钮_清理计划
        PictureButton* copyPlan = nullptr;    // 超级按钮_复制
        BalloonTip* copyBalloon = nullptr;    // 气球提示框1
        QLabel* historyTab = nullptr;         // 透明标签2
        QLabel* historyTitles = nullptr;      // 标签1
        QTreeWidget* history = nullptr;       // 超级列表框_历史开奖
        QWebEngineView* webPanel = nullptr;   // 超文本浏览框1
        WebPanelPage* webPage = nullptr;      // the panel's page
        QTimer* clock = nullptr;              // 时钟_剩余开奖时间
        QShortcut* copyKey = nullptr;         // Ctrl+C: the plan, or the plan box's selection
        QShortcut* rebuildKey = nullptr;      // F5: as 超级按钮_清理计划
        FocusRing* focusRing = nullptr;       // round the control with the keyboard focus
    };

    // The clock paces the web panel's openings in the browser and tells the user's input from a page's.
    explicit MainWindow(const clocks::Clock& clock = clocks::systemClock(), QWidget* parent = nullptr);
    ~MainWindow() override;

    const Controls& controls() const { return controls_; }

    // Switches between the two background pictures.
    void useBackground(BackgroundLayout layout);
    BackgroundLayout backgroundLayout() const { return backgroundLayout_; }

    // Shows the bet-count strip on its own panel where the plan text box began, with the plan text box
    // and the period choice moved down below it.
    void showBetStrip();

    // Fits the window to the work area of the screen it is on (drawn smaller in proportion where its
    // design size does not fit there) and centres it within it; it is fitted again whenever it moves to
    // another screen or the work area changes. Call before showing it.
    void openOnScreen();

    // The scale it is drawn at: 1 at its design size. Every place, font and picture of the layout table,
    // and the web panel's zoom, follow it.
    double scale() const;
    void setScale(double scale);

    // What the close button does (the tray menu's 退出 too): the clock stops and the window closes.
    void closeByUser();

    // What a screen reader says for the draw and the countdown, from what their labels show now: the
    // draw read as one ("第20270103-060期 开奖号码 1 2 7 1 9") and each digit with its place, the
    // countdown after its caption. Called whenever they change.
    void nameDraw();
    void nameCountdown();

signals:
    // The close button was pressed; the window has closed itself.
    void closedByUser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The control of the table placed in its panel, with its font.
    template <typename Widget>
    Widget* put(Widget* widget, const layout::Control& control);
    QLabel* label(const layout::Control& control);
    PictureButton* pictureButton(const layout::Control& control);
    QWidget* panel(const layout::Control& control);
    QWidget* holderOf(const layout::Control& control);

    void buildTitleBand();
    void buildDrawPanel();
    void buildPeriodPanel();
    void buildBetStrip();
    void buildPlanPanel();
    void buildHistoryColumn();
    void buildWebPanel(const clocks::Clock& clock);
    void buildKeyboardAccess();
    QWidget* controlOf(QWidget* focused) const;
    void repaintBackground();

    Controls controls_;
    ui::ScaledLayout layout_;
    ui::ScreenFit* screenFit_ = nullptr;
    ui::ScaledComboStyle* comboStyle_ = nullptr; // the period choice's (its child), once drawn smaller
    BackgroundLayout backgroundLayout_ = BackgroundLayout::Standard;
    QPixmap background_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace app
