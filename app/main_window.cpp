/*
 * Builds a borderless window of fixed size with its controls at absolute pixel positions, paints a
 * picture behind them and lets the title band drag the window. The constructor runs the build
 * methods, which fill controls_, and other code reaches the controls through it. Their order
 * matters, because some panels lie over the plan text box. The picture in background_ depends on
 * the layout and the pixel ratio and is made anew when either changes. dragging_ and dragOffset_
 * carry a drag from press to release when the window system does not take it over.
 */
#include "app/main_window.h"

#include "app/balloon_tip.h"
#include "app/bet_count_edit.h"
#include "app/picture_button.h"
#include "app/plan_text_box.h"
#include "app/theme.h"
#include "app/web_panel_page.h"
#include "ui/placement.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>

namespace app {
namespace {

constexpr int kIssueColumnWidth = 100;
constexpr int kDigitsColumnWidth = 62;

// Set on the window, so it reaches the scroll bars of the controls inside it. The zero-sized
// add-line and sub-line parts remove the arrow buttons.
const char* const kScrollBarStyle = R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 1px 2px 1px; }
QScrollBar::handle:vertical { background: #c6d3e2; border-radius: 4px; min-height: 28px; }
QScrollBar::handle:vertical:hover { background: #9fb4cc; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 1px 2px 1px 2px; }
QScrollBar::handle:horizontal { background: #c6d3e2; border-radius: 4px; min-width: 28px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }
)";

// The handle's margin of -5 lets it stand out above and below the groove: 4 + 5 + 5 gives a height
// of 14, twice the radius of 7.
const char* const kBetStripStyle = R"(
QSlider::groove:horizontal { height: 4px; background: #dfe7f1; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #2d86de; border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 7px;
                             background: white; border: 2px solid #2d86de; }
QSlider::handle:horizontal:hover { background: #e6f3ff; }
QPushButton { border: 1px solid #2d86de; border-radius: 3px; background: #f4f9ff; color: #1b62b8; }
QPushButton:hover { background: #e1f0ff; }
QPushButton:pressed { background: #cfe6ff; }
QSpinBox { border: 1px solid #9fb4cc; border-top-color: #7d94ae; border-left-color: #7d94ae;
           background: white; padding: 0px; }
QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 8px;
                      border-left: 1px solid #d5dfea; background: #f1f5fa; }
QSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 8px;
                        border-left: 1px solid #d5dfea; background: #f1f5fa; }
QSpinBox::up-button:hover, QSpinBox::down-button:hover { background: #e1f0ff; }
QSpinBox::up-arrow, QSpinBox::down-arrow { image: none; width: 0px; height: 0px; }
)";

using ui::place;

QString name(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The colour goes into all three palette groups, so a disabled label keeps it; the window title is
// disabled and would otherwise turn grey. Vertical centring is added here, so callers pass the
// horizontal alignment alone.
QLabel* makeLabel(QWidget* parent, const char* objectName, QRect geometry, const char* text,
                  const QFont& font, const QColor& colour, Qt::Alignment alignment) {
    auto* label = place(new QLabel(name(text), parent), objectName, geometry);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette colours = label->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::WindowText, colour);
    }
    label->setPalette(colours);
    return label;
}

// A panel on a white ground.
QWidget* whitePanel(QWidget* parent, const char* objectName, QRect geometry) {
    auto* panel = place(new QWidget(parent), objectName, geometry);
    // A plain child widget paints no ground of its own; without this the window's picture or the
    // plan text would show through.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    return panel;
}

// History rows: 30 pixels high, centred, the drawn digits in bold red, a hairline under every row.
class HistoryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height must stay the same for every row, because the history list is set to uniform row
    // heights and measures just one.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kHistoryRowHeight};
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call comes first: it fills in the font, alignment and palette from the model,
        // and would overwrite the values set below.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
        option->font = theme::uiFont(13, index.column() == 1);
        const QColor text = index.column() == 1 ? QColor(221, 44, 44) : QColor(51, 51, 51);
        option->palette.setColor(QPalette::Text, text);
        // The same colour as unselected text, so a selected row keeps its red digits and changes
        // its ground alone.
        option->palette.setColor(QPalette::HighlightedText, text);
        option->palette.setColor(QPalette::Highlight, theme::kHistoryTitles);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Drawn after the base call so that the selection's ground does not cover it. bottom() is
        // the last pixel line inside the row: a row 30 high that starts at y 60 gets its line at y
        // 89.
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          theme::kSeparator);
    }
};

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MainWindow"));
    setFixedSize(kMainWindowWidth, kMainWindowHeight);
    // Qt then skips clearing the window before paintEvent, so the background picture has to cover
    // all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QString::fromLatin1(kScrollBarStyle));
    move(50, 50);

    // Children made later lie above earlier ones. The period panel (from y 222) and the bet strip
    // (from y 272) overlap the plan text box, which starts at y 222, so buildPlanPanel must run
    // before the methods that build those two.
    buildTitleBand();
    buildDrawPanel();
    buildPlanPanel();
    buildPeriodPanel();
    buildBetStrip();
    buildHistoryColumn();
    buildWebPanel();

    controls_.clock = new QTimer(this);
    controls_.clock->setObjectName(name("时钟_剩余开奖时间"));
    // The timer is not started here. With interval 0 it would fire on every pass of the event
    // loop, so a real interval has to be set before it runs.
    controls_.clock->setInterval(0);

    // useBackground does nothing for the layout already set, so the first picture has to be made
    // here.
    repaintBackground();
}

// The controls are raw pointers without a delete: Qt's parent-child ownership removes them with
// the window.
MainWindow::~MainWindow() = default;

void MainWindow::buildTitleBand() {
    controls_.title = makeLabel(this, "透明标签_窗口标题", {9, 4, 806, 24}, "Norvale重庆时时彩计划全能版",
                                theme::uiFont(16, true), Qt::white, Qt::AlignLeft);
    // The title takes no mouse input, so the band under it drags the window.
    controls_.title->setEnabled(false);
    controls_.title->setAttribute(Qt::WA_TransparentForMouseEvents);

    controls_.minimise =
        place(new PictureButton(PictureButton::Look::Minimise, this), "图形按钮2", {944, 0, 28, 33});
    controls_.minimise->setToolTip(name("最小化"));
    connect(controls_.minimise, &QAbstractButton::clicked, this, &QWidget::showMinimized);

    controls_.close =
        place(new PictureButton(PictureButton::Look::Close, this), "图形按钮1", {972, 0, 28, 33});
    controls_.close->setToolTip(name("关闭"));
    connect(controls_.close, &QAbstractButton::clicked, this, &MainWindow::closeByUser);
}

void MainWindow::closeByUser() {
    // Stopped first, so that no further tick works on a window that is closing. The signal goes
    // out last, when close() has already returned.
    controls_.clock->stop();
    close();
    emit closedByUser();
}

void MainWindow::buildDrawPanel() {
    controls_.drawTab = makeLabel(this, "透明标签1", {7, 37, 83, 32}, "实时开奖", theme::uiFont(14),
                                  Qt::white, Qt::AlignHCenter);
    controls_.currentIssue = makeLabel(this, "透明标签_当前期号", {14, 108, 154, 16}, "当前期号:00000000-00",
                                       theme::uiFont(14), Qt::black, Qt::AlignRight);
    static const char* const digitNames[] = {"透明标签_开奖1", "透明标签_开奖2", "透明标签_开奖3",
                                             "透明标签_开奖4", "透明标签_开奖5"};
    for (int i = 0; i < 5; ++i) {
        // The digits stand 60 pixels apart, with left edges at 193, 253, 313, 373 and 433.
        controls_.digits[i] = makeLabel(this, digitNames[i], {193 + 60 * i, 99, 27, 28}, "0",
                                        theme::uiFont(32, true), Qt::white, Qt::AlignHCenter);
    }
    controls_.countdownCaption = makeLabel(this, "透明标签17", {50, 170, 115, 16}, "开奖剩余时间：",
                                           theme::uiFont(14), Qt::black, Qt::AlignRight);
    controls_.countdown = makeLabel(this, "透明标签_开奖时间", {184, 166, 152, 24}, "00：00：00",
                                    theme::uiFont(19, true), theme::kCountdownText, Qt::AlignHCenter);
}

void MainWindow::buildPeriodPanel() {
    // Positions of the panel's children count from its own corner: the button at 128, 0 appears at
    // 460, 222 in the window.
    controls_.periodPanel = whitePanel(this, "画板_期数设置", {332, 222, 186, 32});

    controls_.periodCaption = makeLabel(controls_.periodPanel, "透明标签7", {12, 4, 77, 24}, "公式期数设置",
                                        theme::uiFont(12, true), Qt::black, Qt::AlignLeft);

    controls_.periodChoice = place(new QComboBox(controls_.periodPanel), "组合框_公式期数", {89, 5, 40, 20});
    controls_.periodChoice->setEditable(false);
    controls_.periodChoice->setFont(theme::uiFont(12));
    controls_.periodChoice->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Adding items to an empty box selects the first one; -1 clears that, so no period counts as
    // chosen until other code picks one.
    controls_.periodChoice->setCurrentIndex(-1);

    controls_.applyPeriod = place(new PictureButton(PictureButton::Look::Push, controls_.periodPanel),
                                  "超级按钮_期数切换", {128, 0, 57, 31});
    controls_.applyPeriod->setText(name("切换"));
}

void MainWindow::buildBetStrip() {
    controls_.betStrip = whitePanel(this, "画板1", {5, 272, 531, 60});
    // Set on the strip and not on the window, so the rules for push buttons and spin boxes reach
    // its own children alone.
    controls_.betStrip->setStyleSheet(QString::fromLatin1(kBetStripStyle));
    // An explicit hide keeps the strip out of sight when the window is shown, and its children
    // with it, until other code shows it.
    controls_.betStrip->hide();

    controls_.betSlider =
        place(new QSlider(Qt::Horizontal, controls_.betStrip), "多功能条1", {19, 24, 368, 16});
    controls_.betSlider->setCursor(Qt::PointingHandCursor);

    controls_.betEdit = place(new BetCountEdit(controls_.betStrip), "编辑框_注数", {392, 23, 32, 19});
    controls_.betEdit->setFont(theme::digitFont(11));
    // The range is set before the value, because a spin box forces a value into the range it has
    // at that moment.
    controls_.betEdit->setRange(25, 75);
    controls_.betEdit->setValue(25);

    controls_.betUnit = place(new QLabel(name("注"), controls_.betStrip), "透明标签5", {443, 22, 17, 20});

    controls_.applyBetCount =
        place(new QPushButton(name("确认修改"), controls_.betStrip), "按钮_修改注数", {457, 22, 60, 20});
    controls_.applyBetCount->setCursor(Qt::PointingHandCursor);
}

void MainWindow::buildPlanPanel() {
    // The box ends at y 710 (222 + 488), just where the row of buttons below it starts.
    controls_.planText = place(new PlanTextBox(this), "编辑框_计划", {5, 222, 530, 488});

    controls_.clearPlan =
        place(new PictureButton(PictureButton::Look::Push, this), "超级按钮_清理计划", {184, 710, 146, 34});
    controls_.clearPlan->setText(name("清理计划并重新获取"));

    controls_.copyPlan =
        place(new PictureButton(PictureButton::Look::Push, this), "超级按钮_复制", {457, 711, 57, 31});
    controls_.copyPlan->setText(name("复制"));

    controls_.copyBalloon = new BalloonTip(this);
    controls_.copyBalloon->setObjectName(name("气球提示框1"));
}

void MainWindow::buildHistoryColumn() {
    controls_.historyTab = makeLabel(this, "透明标签2", {546, 37, 182, 32}, "历史开奖", theme::uiFont(14),
                                     Qt::white, Qt::AlignHCenter);

    controls_.historyTitles =
        place(new QLabel(name("     开奖期号        开奖号"), this), "标签1", {546, 69, 180, 25});
    controls_.historyTitles->setFont(theme::uiFont(13));
    controls_.historyTitles->setAutoFillBackground(true);
    QPalette titles = controls_.historyTitles->palette();
    titles.setColor(QPalette::Window, theme::kHistoryTitles);
    titles.setColor(QPalette::WindowText, QColor(40, 72, 110));
    controls_.historyTitles->setPalette(titles);

    auto* history = place(new QTreeWidget(this), "超级列表框_历史开奖", {546, 93, 180, 652});
    controls_.history = history;
    history->setColumnCount(2);
    history->setHeaderLabels({name("开奖期号"), name("开奖号")});
    history->setColumnWidth(0, kIssueColumnWidth);
    history->setColumnWidth(1, kDigitsColumnWidth);
    // Without this the last column would grow to fill the list. The two columns take 100 + 62 =
    // 162 of its 180 pixels and leave 18 for the vertical scroll bar.
    history->header()->setStretchLastSection(false);
    history->setHeaderHidden(true);
    history->setRootIsDecorated(false);
    // Lets the view measure one row and use its height for the rest, which suits
    // HistoryRowDelegate's fixed height.
    history->setUniformRowHeights(true);
    history->setIndentation(0);
    history->setFrameShape(QFrame::NoFrame);
    history->setFocusPolicy(Qt::NoFocus);
    history->setSelectionMode(QAbstractItemView::SingleSelection);
    history->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history->setItemDelegate(new HistoryRowDelegate(history));
    // The list and its viewport each paint a ground, so both are turned off to let the window's
    // picture show behind the rows.
    history->viewport()->setAutoFillBackground(false);
    history->setAutoFillBackground(false);
    // A widget's own style sheet is merged with those of its parents, so the window's scroll bar
    // rules still hold here.
    history->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; }"));
    // The design-time row; start-up deletes every row before the draws arrive.
    auto* sample = new QTreeWidgetItem(history);
    sample->setText(0, QStringLiteral("00000000-000"));
    sample->setText(1, QStringLiteral("00000"));
}

void MainWindow::buildWebPanel() {
    controls_.webPanel = place(new QWebEngineView(this), "超文本浏览框1", {736, 42, 259, 702});
    controls_.webPanel->setContextMenuPolicy(Qt::NoContextMenu);
    controls_.webPage = new WebPanelPage(controls_.webPanel);
    controls_.webPage->setBackgroundColor(Qt::white);
    // setPage does not take ownership; the page's lifetime stays with its QObject parent.
    controls_.webPanel->setPage(controls_.webPage);
}

void MainWindow::useBackground(BackgroundLayout layout) {
    // Making the picture again is needless work when the layout stays the same.
    if (layout_ == layout) {
        return;
    }
    layout_ = layout;
    repaintBackground();
}

void MainWindow::repaintBackground() {
    background_ = paintMainBackground(layout_, devicePixelRatioF());
    update();
}

void MainWindow::centreOnScreen() {
    // With no screen of its own the window falls back to the primary one, and stays where it is if
    // there is none.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect area = geometry();
    area.moveCenter(available.center());
    // A window larger than the free area is held at its top left corner. On an area 800 wide that
    // starts at 0, a window 1000 wide would centre at about -100; max makes that 0, so it
    // overhangs on the right alone.
    move(std::max(area.left(), available.left()), std::max(area.top(), available.top()));
}

void MainWindow::paintEvent(QPaintEvent*) {
    // The ratio can change while the window lives, for example when it moves to another screen.
    // Checking it at each paint keeps the picture sharp without listening for screen changes.
    if (background_.devicePixelRatio() != devicePixelRatioF()) {
        background_ = paintMainBackground(layout_, devicePixelRatioF());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // The position counts from the window's top, so just a left press inside the title band starts
    // a drag; other presses get Qt's default handling.
    if (event->button() != Qt::LeftButton || event->position().y() >= kTitleBandHeight) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where it can; elsewhere the window follows the mouse itself.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    dragging_ = true;
    // Keeps the grabbed point under the mouse. With the window at 50, 50 and a press at 300, 60
    // the offset is 250, 10; a move to 320, 80 then puts the window at 70, 70.
    dragOffset_ = event->globalPosition().toPoint() - pos();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // The held button is checked as well as the flag, so if a release never arrives here the
    // window does not follow a mouse with no button down.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Just the left button's release ends the drag; letting go of another button meanwhile does
    // not.
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace app
