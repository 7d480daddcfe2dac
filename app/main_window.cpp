#include "app/main_window.h"

#include "app/balloon_tip.h"
#include "app/bet_count_edit.h"
#include "app/main_window_layout.h"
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

using namespace layout;

QString name(const char* utf8) {
    return QString::fromUtf8(utf8);
}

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

void fill(QWidget* widget, QRgb background) {
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, QColor(background));
    widget->setPalette(colours);
}

// History rows: 30 pixels high, centred, the drawn digits in bold red, a hairline under every row.
class HistoryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kHistoryRowHeight};
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
        option->font = theme::uiFont(kHistory.font.pixelSize, index.column() == 1);
        const QColor text = index.column() == 1 ? QColor(221, 44, 44) : QColor(51, 51, 51);
        option->palette.setColor(QPalette::Text, text);
        option->palette.setColor(QPalette::HighlightedText, text);
        option->palette.setColor(QPalette::Highlight, QColor(kHistoryTitles.background));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          theme::kSeparator);
    }
};

} // namespace

MainWindow::MainWindow(const clocks::Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MainWindow"));
    setFixedSize(kWindowSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setStyleSheet(QString::fromLatin1(kScrollBarStyle));
    move(kDesignPosition);

    buildTitleBand();
    buildDrawPanel();
    buildPlanPanel();
    buildPeriodPanel();
    buildBetStrip();
    buildHistoryColumn();
    buildWebPanel(clock);

    controls_.clock = new QTimer(this);
    controls_.clock->setObjectName(name("时钟_剩余开奖时间"));
    controls_.clock->setInterval(0);

    repaintBackground();
}

MainWindow::~MainWindow() = default;

template <typename Widget>
Widget* MainWindow::put(Widget* widget, const Control& control) {
    ui::place(widget, control.name, control.rect);
    if (control.font.face != Face::Inherited) {
        widget->setFont(fontOf(control.font));
    }
    return widget;
}

QWidget* MainWindow::holderOf(const Control& control) {
    if (control.parent == &kPeriodPanel) {
        return controls_.periodPanel;
    }
    if (control.parent == &kBetStrip) {
        return controls_.betStrip;
    }
    return this;
}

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

// A panel on a white ground.
QWidget* MainWindow::panel(const Control& control) {
    auto* panel = put(new QWidget(holderOf(control)), control);
    fill(panel, control.background);
    return panel;
}

void MainWindow::buildTitleBand() {
    controls_.title = label(kTitle);
    // The title takes no mouse input, so the band under it drags the window.
    controls_.title->setEnabled(false);
    controls_.title->setAttribute(Qt::WA_TransparentForMouseEvents);

    controls_.minimise = pictureButton(kMinimise);
    controls_.minimise->setToolTip(name("最小化"));
    connect(controls_.minimise, &QAbstractButton::clicked, this, &QWidget::showMinimized);

    controls_.close = pictureButton(kClose);
    controls_.close->setToolTip(name("关闭"));
    connect(controls_.close, &QAbstractButton::clicked, this, &MainWindow::closeByUser);
}

void MainWindow::closeByUser() {
    controls_.clock->stop();
    close();
    emit closedByUser();
}

void MainWindow::buildDrawPanel() {
    controls_.drawTab = label(kDrawTab);
    controls_.currentIssue = label(kCurrentIssue);
    for (size_t i = 0; i < kDigits.size(); ++i) {
        controls_.digits[i] = label(kDigits[i]);
    }
    controls_.countdownCaption = label(kCountdownCaption);
    controls_.countdown = label(kCountdown);
}

void MainWindow::buildPeriodPanel() {
    controls_.periodPanel = panel(kPeriodPanel);
    controls_.periodCaption = label(kPeriodCaption);

    controls_.periodChoice = put(new QComboBox(controls_.periodPanel), kPeriodChoice);
    controls_.periodChoice->setEditable(false);
    controls_.periodChoice->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    controls_.periodChoice->setCurrentIndex(-1);

    controls_.applyPeriod = pictureButton(kApplyPeriod);
}

void MainWindow::buildBetStrip() {
    controls_.betStrip = panel(kBetStrip);
    controls_.betStrip->setStyleSheet(QString::fromLatin1(kBetStripStyle));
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
    history->header()->setStretchLastSection(false);
    history->setHeaderHidden(true);
    history->setRootIsDecorated(false);
    history->setUniformRowHeights(true);
    history->setIndentation(0);
    history->setFrameShape(QFrame::NoFrame);
    history->setFocusPolicy(Qt::NoFocus);
    history->setSelectionMode(QAbstractItemView::SingleSelection);
    history->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history->setItemDelegate(new HistoryRowDelegate(history));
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

void MainWindow::showBetStrip() {
    useBackground(BackgroundLayout::WithBetStrip);
    controls_.betStrip->show();
    // Laid out in design pixels: the strip takes the plan text box's top, the box moves down below it
    // by the gap, and the period choice moves down with it.
    const QRect planBox = controls_.planText->geometry();
    controls_.betStrip->move(planBox.topLeft());
    const QRect strip = controls_.betStrip->geometry();
    const int planTop = strip.top() + strip.height() + kStripGap;
    controls_.planText->setGeometry(planBox.left(), planTop, planBox.width(),
                                    planBox.height() - strip.height() - kStripGap);
    controls_.periodPanel->move(controls_.periodPanel->x(), planTop);
}

void MainWindow::useBackground(BackgroundLayout layout) {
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
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect area = geometry();
    area.moveCenter(available.center());
    move(std::max(area.left(), available.left()), std::max(area.top(), available.top()));
}

void MainWindow::paintEvent(QPaintEvent*) {
    if (background_.devicePixelRatio() != devicePixelRatioF()) {
        background_ = paintMainBackground(layout_, devicePixelRatioF());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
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
    dragOffset_ = event->globalPosition().toPoint() - pos();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace app
