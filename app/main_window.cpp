/*
 * Builds the client's frameless main window from a table of controls and keeps it in shape as its
 * scale changes. The constructor builds it panel by panel; most controls pass through put(), which
 * names them and hands them to the layout, and are then reached through controls_. Moves are
 * worked out in design pixels and left to the layout to scale. The background is a pixmap, painted
 * anew when its arrangement, the scale or the screen's pixel ratio changes, and otherwise just
 * copied by paintEvent. Dragging by the title band, shortcuts and screen reader names are handled
 * here as well.
 */
#include "app/main_window.h"

#include "app/balloon_tip.h"
#include "app/bet_count_edit.h"
#include "app/focus_ring.h"
#include "app/history_row_delegate.h"
#include "app/main_window_layout.h"
#include "app/picture_button.h"
#include "app/plan_text_box.h"
#include "app/theme.h"
#include "app/web_panel_page.h"
#include "draws/draw_statistics.h"
#include "ui/accessibility.h"
#include "ui/placement.h"
#include "ui/scaled_layout.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>

namespace app {
namespace {

using namespace layout;

QString name(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// An inherited face gives a default QFont. put() does not ask for one in that case, so such a
// control keeps the font of its parent.
QFont fontOf(const TextFont& font) {
    switch (font.face) {
    case Face::Ui:
        return theme::uiFont(font.pixelSize, font.bold);
    case Face::Heading:
        return theme::headingFont(font.pixelSize, font.bold);
    case Face::Digits:
        return theme::digitFont(font.pixelSize);
    case Face::Inherited:
        break;
    }
    return {};
}

PictureButton::Look lookOf(Picture picture) {
    switch (picture) {
    case Picture::Minimise:
        return PictureButton::Look::Minimise;
    case Picture::Close:
        return PictureButton::Look::Close;
    case Picture::Push:
    case Picture::None:
        break;
    }
    return PictureButton::Look::Push;
}

// One digit with its place, as a screen reader says it: "万位 1".
QString spokenDigit(size_t position, const QString& digit) {
    return QString::fromUtf8(draws::kPositionNames[position]) + QStringLiteral("位 ") + digit;
}

// Without the auto-fill flag a child widget lets its parent show through and the palette's Window
// colour is not painted.
void fill(QWidget* widget, QRgb background) {
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(background));
    widget->setPalette(colours);
}

} // namespace

MainWindow::MainWindow(const clocks::Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MainWindow"));
    // A frame with its title for screen readers, not a filler.
    ui::setAccessibleRole(*this, QAccessible::Window);
    setFixedSize(kWindowSize);
    // This promises Qt that paintEvent covers every pixel, so Qt does not clear the window first.
    // The background pixmap has to fill the whole window for that to hold.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QString::fromLatin1(theme::kScrollBarStyle));
    move(kDesignPosition);
    screenFit_ =
        new ui::ScreenFit(*this, kWindowSize, std::nullopt, [this](double scale) { setScale(scale); });

    buildTitleBand();
    buildDrawPanel();
    buildPlanPanel();
    buildPeriodPanel();
    buildBetStrip();
    buildHistoryColumn();
    buildWebPanel(clock);

    controls_.clock = new QTimer(this);
    controls_.clock->setObjectName(name("时钟_剩余开奖时间"));
    // The timer is not started here. With an interval of 0 it would fire each time the event loop
    // has worked through its pending events.
    controls_.clock->setInterval(0);

    // This comes after all the panels because it looks the controls up by name and joins them in
    // the Tab order.
    buildKeyboardAccess();
    repaintBackground();
}

MainWindow::~MainWindow() = default;

// Returns the widget in its own type, so that a control can be created, placed and stored in one
// expression. A null spoken name or description is left unset, which leaves Qt's own in force,
// such as a label's text.
template <typename Widget>
Widget* MainWindow::put(Widget* widget, const Control& control) {
    if (control.font.face != Face::Inherited) {
        widget->setFont(fontOf(control.font));
    }
    if (control.spokenName != nullptr) {
        widget->setAccessibleName(name(control.spokenName));
    }
    if (control.description != nullptr) {
        widget->setAccessibleDescription(name(control.description));
    }
    return layout_.place(widget, control.name, control.rect);
}

// Panels are told apart by the address of their table entry. A panel must be built before the
// controls it holds, since its pointer becomes their parent; every other control lies directly on
// the window.
QWidget* MainWindow::holderOf(const Control& control) {
    if (control.parent == &kPeriodPanel) {
        return controls_.periodPanel;
    }
    if (control.parent == &kBetStrip) {
        return controls_.betStrip;
    }
    return this;
}

// A zero in the table means "leave as it is": alignment, text colour and background are each
// touched only when set. A horizontal alignment is always joined with vertical centring.
QLabel* MainWindow::label(const Control& control) {
    auto* label = put(new QLabel(name(control.text), holderOf(control)), control);
    if (control.alignment != Qt::Alignment()) {
        label->setAlignment(control.alignment | Qt::AlignVCenter);
    }
    if (control.colour != 0) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, QColor(control.colour));
        label->setPalette(colours);
    }
    if (control.background != 0) {
        fill(label, control.background);
    }
    return label;
}

PictureButton* MainWindow::pictureButton(const Control& control) {
    auto* button = put(new PictureButton(lookOf(control.picture), holderOf(control)), control);
    if (control.text != nullptr) {
        button->setText(name(control.text));
    }
    return button;
}

// A panel on a white ground; a screen reader finds the controls it holds grouped under its name.
QWidget* MainWindow::panel(const Control& control) {
    auto* panel = new QWidget(holderOf(control));
    ui::setAccessibleRole(*panel, QAccessible::Grouping);
    put(panel, control);
    fill(panel, control.background);
    return panel;
}

void MainWindow::buildTitleBand() {
    controls_.title = label(kTitle);
    // The title takes no mouse input, so the band under it drags the window.
    controls_.title->setEnabled(false);
    controls_.title->setAttribute(Qt::WA_TransparentForMouseEvents);

    controls_.minimise = pictureButton(kMinimise);
    controls_.minimise->setToolTip(name(kMinimise.spokenName));
    connect(controls_.minimise, &QAbstractButton::clicked, this, &QWidget::showMinimized);

    controls_.close = pictureButton(kClose);
    controls_.close->setToolTip(name(kClose.spokenName));
    connect(controls_.close, &QAbstractButton::clicked, this, &MainWindow::closeByUser);
}

// The close button and Ctrl+Q both end here. The clock stops first, so it does not tick for a
// window that is going away, and closedByUser is sent once close() has returned.
void MainWindow::closeByUser() {
    controls_.clock->stop();
    close();
    emit closedByUser();
}

void MainWindow::buildDrawPanel() {
    controls_.drawTab = label(kDrawTab);
    controls_.currentIssue = label(kCurrentIssue);
    // The index serves both as the digit's place in the row and as the key to its position name,
    // so the two tables must run in the same order.
    for (size_t i = 0; i < kDigits.size(); ++i) {
        controls_.digits[i] = label(kDigits[i]);
        controls_.digits[i]->setAccessibleName(spokenDigit(i, controls_.digits[i]->text()));
    }
    controls_.countdownCaption = label(kCountdownCaption);
    controls_.countdown = label(kCountdown);
    nameCountdown();
}

// Screen reader names do not follow a label's text by themselves, so this has to run after the
// issue or a digit has changed. Issue 062 with 8 1 5 5 6 is read as "第062期 开奖号码 8 1 5 5 6".
void MainWindow::nameDraw() {
    QStringList digits;
    for (size_t i = 0; i < controls_.digits.size(); ++i) {
        digits.append(controls_.digits[i]->text());
        controls_.digits[i]->setAccessibleName(spokenDigit(i, digits.back()));
    }
    controls_.currentIssue->setAccessibleName(
        QStringLiteral("第%1期 开奖号码 %2").arg(controls_.currentIssue->text(), digits.join(u' ')));
}

void MainWindow::nameCountdown() {
    QString caption = controls_.countdownCaption->text();
    // Only the caption loses its full-width colon; the countdown's text comes from another label
    // and is spoken unchanged.
    caption.remove(QStringLiteral("："));
    controls_.countdown->setAccessibleName(caption + u' ' + controls_.countdown->text());
}

void MainWindow::buildPeriodPanel() {
    controls_.periodPanel = panel(kPeriodPanel);
    controls_.periodCaption = label(kPeriodCaption);

    controls_.periodChoice = put(new QComboBox(controls_.periodPanel), kPeriodChoice);
    controls_.periodChoice->setEditable(false);
    controls_.periodChoice->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Adding items to an empty box selects the first one, so the choice is cleared after addItems,
    // not before. Until something is chosen the box shows no period.
    controls_.periodChoice->setCurrentIndex(-1);
    controls_.periodCaption->setBuddy(controls_.periodChoice); // the box is read with its caption

    controls_.applyPeriod = pictureButton(kApplyPeriod);
}

void MainWindow::buildBetStrip() {
    controls_.betStrip = panel(kBetStrip);
    controls_.betStrip->setStyleSheet(QString::fromLatin1(theme::kBetStripStyle));
    // The strip is hidden before its controls are added. They are not hidden themselves, so
    // showing the strip later brings them all up with it.
    controls_.betStrip->hide();

    controls_.betSlider = put(new QSlider(Qt::Horizontal, controls_.betStrip), kBetSlider);
    controls_.betSlider->setCursor(Qt::PointingHandCursor);

    controls_.betEdit = put(new BetCountEdit(controls_.betStrip), kBetEdit);
    controls_.betEdit->setRange(25, 75);
    controls_.betEdit->setValue(25);

    controls_.betUnit = label(kBetUnit);

    controls_.applyBetCount =
        put(new QPushButton(name(kApplyBetCount.text), controls_.betStrip), kApplyBetCount);
    controls_.applyBetCount->setCursor(Qt::PointingHandCursor);
}

void MainWindow::buildPlanPanel() {
    controls_.planText = put(new PlanTextBox(this), kPlanText);
    controls_.clearPlan = pictureButton(kClearPlan);
    controls_.copyPlan = pictureButton(kCopyPlan);

    // The balloon is not placed through put(): it gets its object name by hand, and the layout
    // neither places nor scales it.
    controls_.copyBalloon = new BalloonTip(this);
    controls_.copyBalloon->setObjectName(name("气球提示框1"));
}

void MainWindow::buildHistoryColumn() {
    controls_.historyTab = label(kHistoryTab);
    controls_.historyTitles = label(kHistoryTitles);

    auto* history = put(new QTreeWidget(this), kHistory);
    controls_.history = history;
    history->setColumnCount(2);
    history->setHeaderLabels({name("开奖期号"), name("开奖号")});
    history->setColumnWidth(0, kIssueColumnWidth);
    history->setColumnWidth(1, kDigitsColumnWidth);
    // A stretched last column would ignore the width set above; with this off, both columns keep
    // the widths that setScale renews. The hidden header still governs them.
    history->header()->setStretchLastSection(false);
    history->setHeaderHidden(true);
    history->setRootIsDecorated(false);
    // Qt may measure one row and use its height for all, which holds because the delegate gives
    // every row the same height.
    history->setUniformRowHeights(true);
    history->setIndentation(0);
    history->setFrameShape(QFrame::NoFrame);
    history->setFocusPolicy(Qt::StrongFocus); // the keys scroll through the draws
    history->setSelectionMode(QAbstractItemView::SingleSelection);
    history->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history->setItemDelegate(new HistoryRowDelegate(layout_, history));
    // Both the list and its viewport must stay unfilled, or the window's painted background would
    // not show behind the rows.
    history->viewport()->setAutoFillBackground(false);
    history->setAutoFillBackground(false);
    history->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; }"));
    // The design-time row; start-up deletes every row before the draws arrive.
    auto* sample = new QTreeWidgetItem(history);
    sample->setText(0, QStringLiteral("00000000-000"));
    sample->setText(1, QStringLiteral("00000"));
}

void MainWindow::buildWebPanel(const clocks::Clock& clock) {
    controls_.webPanel = put(new QWebEngineView(this), kWebPanel);
    controls_.webPanel->setContextMenuPolicy(Qt::NoContextMenu);
    controls_.webPage = new WebPanelPage(controls_.webPanel, clock);
    controls_.webPage->setBackgroundColor(Qt::white);
    controls_.webPanel->setPage(controls_.webPage);
}

// The Tab key's order, the window's keys and the ring that shows the focus.
void MainWindow::buildKeyboardAccess() {
    // Neighbours are linked pair by pair: first to second, second to third. Writing i + 1 < size()
    // keeps an empty table out of the loop, where size() - 1 would wrap round to a huge number.
    for (size_t i = 0; i + 1 < kTabOrder.size(); ++i) {
        setTabOrder(findChild<QWidget*>(name(kTabOrder[i]->name)),
                    findChild<QWidget*>(name(kTabOrder[i + 1]->name)));
    }
    // These two shortcuts are only created here and kept in controls_ for connecting; the two
    // after them act on the window itself and are connected at once.
    controls_.copyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this);
    controls_.rebuildKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this), &QShortcut::activated, this,
            &QWidget::showMinimized);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &MainWindow::closeByUser);
    controls_.focusRing = new FocusRing(*this, [this](QWidget* focused) { return controlOf(focused); });
}

// The control of the table a focused widget is or lies in.
QWidget* MainWindow::controlOf(QWidget* focused) const {
    // Climbs from the focused widget to the nearest one the layout holds: an editor inside a box
    // leads to the box. Reaching the window itself gives null, which makes the ring hide.
    for (QWidget* widget = focused; widget != nullptr && widget != this; widget = widget->parentWidget()) {
        if (layout_.holds(widget)) {
            return widget;
        }
    }
    return nullptr;
}

void MainWindow::showBetStrip() {
    useBackground(BackgroundLayout::WithBetStrip);
    controls_.betStrip->show();
    // In design pixels: the strip takes the plan text box's top left corner, the box moves down below
    // it by the gap, and the period choice moves down with it.
    const QRect planBox = layout_.designRect(controls_.planText);
    QRect strip = layout_.designRect(controls_.betStrip);
    strip.moveTopLeft(planBox.topLeft());
    layout_.move(controls_.betStrip, strip);
    // QRect's bottom() is one less than top plus height, hence the sum. With the box at top 100
    // and height 300, a strip of 40 and a gap of 10, the box moves to 150 with height 250, and its
    // lower edge stays at 400.
    const int planTop = strip.top() + strip.height() + kStripGap;
    layout_.move(controls_.planText, QRect(planBox.left(), planTop, planBox.width(),
                                           planBox.height() - strip.height() - kStripGap));
    QRect period = layout_.designRect(controls_.periodPanel);
    period.moveTop(planTop);
    layout_.move(controls_.periodPanel, period);
}

double MainWindow::scale() const {
    return layout_.scale();
}

// The layout rescales what it holds; the rest is what it cannot reach, such as style sheets,
// hand-drawn buttons, column widths, the page's zoom and the ring. Style sheets are scaled from
// the original constants each time, so that repeated changes do not add up. Since it uses
// controls_ without checks, it may run only once the whole window is built.
void MainWindow::setScale(double scale) {
    layout_.setScale(scale);
    setFixedSize(ui::scaled(kWindowSize, scale));
    setStyleSheet(ui::scaledStyleSheet(QString::fromLatin1(theme::kScrollBarStyle), scale));
    controls_.betStrip->setStyleSheet(
        ui::scaledStyleSheet(QString::fromLatin1(theme::kBetStripStyle), scale));
    for (PictureButton* button : {controls_.minimise, controls_.close, controls_.applyPeriod,
                                  controls_.clearPlan, controls_.copyPlan}) {
        button->setScale(scale);
    }
    controls_.history->setColumnWidth(0, layout_.scaled(kIssueColumnWidth));
    controls_.history->setColumnWidth(1, layout_.scaled(kDigitsColumnWidth));
    controls_.history->doItemsLayout(); // the rows take their new height
    controls_.webPanel->setZoomFactor(scale);
    controls_.focusRing->setScale(scale);
    // The box keeps its ordinary style until the scale first drops below 1.0. From then on the
    // scaled style stays and is given every later scale, 1.0 included. setStyle takes no
    // ownership, so the box is made its parent and deletes it.
    if (scale < 1.0 && comboStyle_ == nullptr) {
        comboStyle_ = new ui::ScaledComboStyle();
        comboStyle_->setParent(controls_.periodChoice);
        controls_.periodChoice->setStyle(comboStyle_);
    }
    if (comboStyle_) {
        comboStyle_->setScale(scale);
        controls_.periodChoice->update();
    }
    repaintBackground();
}

// Painting the background is skipped when the arrangement is already the one asked for.
void MainWindow::useBackground(BackgroundLayout layout) {
    if (backgroundLayout_ == layout) {
        return;
    }
    backgroundLayout_ = layout;
    repaintBackground();
}

void MainWindow::repaintBackground() {
    background_ = paintMainBackground(backgroundLayout_, devicePixelRatioF(), layout_.scale());
    update();
}

void MainWindow::openOnScreen() {
    screenFit_->open();
}

void MainWindow::paintEvent(QPaintEvent*) {
    // The ratio changes when the window moves to a screen of another density. The pixmap is
    // replaced directly here, without update(), since painting is already under way.
    if (background_.devicePixelRatio() != devicePixelRatioF()) {
        background_ = paintMainBackground(backgroundLayout_, devicePixelRatioF(), layout_.scale());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // The band's height is compared at the current scale. Other buttons, and presses below the
    // band, go on to Qt's default handling.
    if (event->button() != Qt::LeftButton || event->position().y() >= layout_.scaled(kTitleBandHeight)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where it can; elsewhere the window follows the mouse itself.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    dragging_ = true;
    // The offset from the window's corner to the pointer stays fixed during the drag. Window at
    // (400, 290) and pointer at (500, 300) give (100, 10); with the pointer at (520, 310) the
    // window goes to (420, 300).
    dragOffset_ = event->globalPosition().toPoint() - pos();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // The flag is set only for a drag the window carries out itself, and the left button must
    // still be down for the window to move.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    // After a move run by the window manager the flag was not set, so that release takes the
    // default path.
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace app
