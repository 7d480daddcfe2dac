#pragma once
// The main window's layout, in design pixels: its size, every control with its place, text, font,
// colours and picture, and the panels of its background picture. The window builds itself from this
// table, and its test reads the same table. A control inside a panel is placed relative to that panel.

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <array>

namespace app::layout {

inline constexpr QSize kWindowSize{1000, 749};
// Where the design opens the window; start-up centres it on its screen.
inline constexpr QPoint kDesignPosition{50, 50};
// The blue band across the top: it carries the title and the two picture buttons, and drags the window.
inline constexpr int kTitleBandHeight = 33;
inline constexpr int kHistoryRowHeight = 30;
inline constexpr int kIssueColumnWidth = 100;
inline constexpr int kDigitsColumnWidth = 62;
// Space kept between the bet-count strip and the plan text box below it, once the strip is shown.
inline constexpr int kStripGap = 11;

// The two faces of the design (theme.h stands them in) and the narrow digits of the bet-count box;
// Inherited keeps the application's font.
enum class Face { Inherited, Ui, Heading, Digits };

struct TextFont {
    Face face = Face::Inherited;
    int pixelSize = 0; // character height
    bool bold = false;
};

// The pictures of the picture buttons (picture_button.h).
enum class Picture { None, Minimise, Close, Push };

struct Control {
    const char* name = "";           // its objectName
    const Control* parent = nullptr; // the panel it sits in; nullptr: the window
    QRect rect;                      // in its parent
    const char* text = nullptr;      // at design time; nullptr: it shows none of its own
    TextFont font;
    QRgb colour = 0;                 // of its text; 0: the palette's
    QRgb background = 0;             // filled behind it; 0: none of its own
    Qt::Alignment alignment = {};    // of a label's text, horizontally
    Picture picture = Picture::None; // of a picture button
    // What a screen reader says for it (nullptr: its text) and, where the name is not enough, more.
    const char* spokenName = nullptr;
    const char* description = nullptr;
};

inline constexpr QRgb kWhite = qRgb(255, 255, 255);
inline constexpr QRgb kBlack = qRgb(0, 0, 0);

// The title band.
inline constexpr Control kTitle{.name = "透明标签_窗口标题",
                                .rect = {9, 4, 806, 24},
                                .text = "Norvale重庆时时彩计划全能版",
                                .font = {Face::Ui, 16, true},
                                .colour = kWhite,
                                .alignment = Qt::AlignLeft};
inline constexpr Control kMinimise{.name = "图形按钮2",
                                   .rect = {944, 0, 28, 33},
                                   .picture = Picture::Minimise,
                                   .spokenName = "最小化",
                                   .description = "把窗口缩到任务栏（Ctrl+M）"};
inline constexpr Control kClose{.name = "图形按钮1",
                                .rect = {972, 0, 28, 33},
                                .picture = Picture::Close,
                                .spokenName = "关闭",
                                .description = "关闭窗口，退出程序（Ctrl+Q）"};

// The draw panel.
inline constexpr Control kDrawTab{.name = "透明标签1",
                                  .rect = {7, 37, 83, 32},
                                  .text = "实时开奖",
                                  .font = {Face::Ui, 14},
                                  .colour = kWhite,
                                  .alignment = Qt::AlignHCenter};
inline constexpr Control kCurrentIssue{.name = "透明标签_当前期号",
                                       .rect = {14, 108, 154, 16},
                                       .text = "当前期号:00000000-00",
                                       .font = {Face::Ui, 14},
                                       .colour = kBlack,
                                       .alignment = Qt::AlignRight,
                                       .spokenName = "当前期号",
                                       .description = "最新一期的期号和五个开奖号码"};
inline constexpr Control digit(const char* name, int left) {
    return {.name = name,
            .rect = {left, 99, 27, 28},
            .text = "0",
            .font = {Face::Ui, 32, true},
            .colour = kWhite,
            .alignment = Qt::AlignHCenter};
}
inline constexpr std::array<Control, 5> kDigits{digit("透明标签_开奖1", 193), digit("透明标签_开奖2", 253),
                                                digit("透明标签_开奖3", 313), digit("透明标签_开奖4", 373),
                                                digit("透明标签_开奖5", 433)};
inline constexpr Control kCountdownCaption{.name = "透明标签17",
                                           .rect = {50, 170, 115, 16},
                                           .text = "开奖剩余时间：",
                                           .font = {Face::Ui, 14},
                                           .colour = kBlack,
                                           .alignment = Qt::AlignRight};
inline constexpr Control kCountdown{.name = "透明标签_开奖时间",
                                    .rect = {184, 166, 152, 24},
                                    .text = "00：00：00",
                                    .font = {Face::Ui, 19, true},
                                    .colour = qRgb(0, 136, 255),
                                    .alignment = Qt::AlignHCenter,
                                    .description = "距下一期开奖还有多久"};

// The period choice, over the top right of the plan text box.
inline constexpr Control kPeriodPanel{
    .name = "画板_期数设置", .rect = {332, 222, 186, 32}, .background = kWhite, .spokenName = "公式期数"};
inline constexpr Control kPeriodCaption{.name = "透明标签7",
                                        .parent = &kPeriodPanel,
                                        .rect = {12, 4, 77, 24},
                                        .text = "公式期数设置",
                                        .font = {Face::Ui, 12, true},
                                        .colour = kBlack,
                                        .alignment = Qt::AlignLeft};
inline constexpr Control kPeriodChoice{.name = "组合框_公式期数",
                                       .parent = &kPeriodPanel,
                                       .rect = {89, 5, 40, 20},
                                       .font = {Face::Ui, 12},
                                       .spokenName = "公式期数设置",
                                       .description = "每个预测开放几期（1 到 3），按“切换”生效"};
inline constexpr Control kApplyPeriod{.name = "超级按钮_期数切换",
                                      .parent = &kPeriodPanel,
                                      .rect = {128, 0, 57, 31},
                                      .text = "切换",
                                      .font = {Face::Heading, 12, true},
                                      .picture = Picture::Push,
                                      .description = "按所选的公式期数重新生成计划"};

// The bet-count strip, hidden unless the plan names carry a bet range.
inline constexpr Control kBetStrip{
    .name = "画板1", .rect = {5, 272, 531, 60}, .background = kWhite, .spokenName = "注数设置"};
inline constexpr Control kBetSlider{.name = "多功能条1",
                                    .parent = &kBetStrip,
                                    .rect = {19, 24, 368, 16},
                                    .spokenName = "注数",
                                    .description = "拖动选择单式计划的注数"};
inline constexpr Control kBetEdit{.name = "编辑框_注数",
                                  .parent = &kBetStrip,
                                  .rect = {392, 23, 32, 19},
                                  .font = {Face::Digits, 11},
                                  .spokenName = "注数",
                                  .description = "填写单式计划的注数，按“确认修改”生效"};
inline constexpr Control kBetUnit{
    .name = "透明标签5", .parent = &kBetStrip, .rect = {443, 22, 17, 20}, .text = "注"};
inline constexpr Control kApplyBetCount{.name = "按钮_修改注数",
                                        .parent = &kBetStrip,
                                        .rect = {457, 22, 60, 20},
                                        .text = "确认修改",
                                        .description = "按所填注数重新生成计划"};

// The plan panel.
inline constexpr Control kPlanText{.name = "编辑框_计划",
                                   .rect = {5, 222, 530, 488},
                                   .font = {Face::Ui, 13},
                                   .spokenName = "计划",
                                   .description = "预测计划和命中统计，可选中复制（Ctrl+C）"};
inline constexpr Control kClearPlan{.name = "超级按钮_清理计划",
                                    .rect = {184, 710, 146, 34},
                                    .text = "清理计划并重新获取",
                                    .font = {Face::Heading, 12, true},
                                    .picture = Picture::Push,
                                    .description = "清除计划，按最近的开奖重新生成（F5）"};
inline constexpr Control kCopyPlan{.name = "超级按钮_复制",
                                   .rect = {457, 711, 57, 31},
                                   .text = "复制",
                                   .font = {Face::Heading, 12, true},
                                   .picture = Picture::Push,
                                   .description = "把整个计划复制到剪贴板（Ctrl+C）"};

// The history column.
inline constexpr Control kHistoryTab{.name = "透明标签2",
                                     .rect = {546, 37, 182, 32},
                                     .text = "历史开奖",
                                     .font = {Face::Ui, 14},
                                     .colour = kWhite,
                                     .alignment = Qt::AlignHCenter};
inline constexpr Control kHistoryTitles{.name = "标签1",
                                        .rect = {546, 69, 180, 25},
                                        .text = "     开奖期号        开奖号",
                                        .font = {Face::Ui, 13},
                                        .colour = qRgb(40, 72, 110),
                                        .background = qRgb(234, 246, 255)};
inline constexpr Control kHistory{.name = "超级列表框_历史开奖",
                                  .rect = {546, 93, 180, 652},
                                  .font = {Face::Ui, 13},
                                  .spokenName = "历史开奖",
                                  .description = "最近各期的期号和开奖号码，最新一期在最上面"};

// The web panel.
inline constexpr Control kWebPanel{.name = "超文本浏览框1",
                                   .rect = {736, 42, 259, 702},
                                   .spokenName = "开奖公告",
                                   .description = "服务器的开奖公告网页"};

// Every control, in the order the window builds them (a panel before what it holds).
inline constexpr std::array<const Control*, 28> kControls{
    &kTitle,       &kMinimise,      &kClose,     &kDrawTab,     &kCurrentIssue,     &kDigits[0],
    &kDigits[1],   &kDigits[2],     &kDigits[3], &kDigits[4],   &kCountdownCaption, &kCountdown,
    &kPlanText,    &kClearPlan,     &kCopyPlan,  &kPeriodPanel, &kPeriodCaption,    &kPeriodChoice,
    &kApplyPeriod, &kBetStrip,      &kBetSlider, &kBetEdit,     &kBetUnit,          &kApplyBetCount,
    &kHistoryTab,  &kHistoryTitles, &kHistory,   &kWebPanel};

// The order the Tab key goes through the controls that take the focus: as one reads, the left column
// first, row by row (a row: the controls beside each other), then the history, then the web panel. The
// bet-count strip is passed over while it is hidden; the title band's buttons have their keys instead.
inline constexpr std::array<const Control*, 10> kTabOrder{
    &kBetSlider,   &kBetEdit,   &kApplyBetCount, &kPlanText, &kPeriodChoice,
    &kApplyPeriod, &kClearPlan, &kCopyPlan,      &kHistory,  &kWebPanel};

// The background picture: the panels with their shadows, the tabs, the clock symbol, the discs behind
// the digits and the countdown's box.
inline constexpr QRect kDrawPanel{QPoint(5, 37), QPoint(535, 213)};
inline constexpr QRect kStripPanel{QPoint(5, 223), QPoint(535, 282)};
inline constexpr QRect kPlanPanel{QPoint(5, 293), QPoint(535, 743)};
inline constexpr QRect kHistoryColumn{QPoint(546, 37), QPoint(727, 745)};
inline constexpr QRect kWebColumn{QPoint(736, 37), QPoint(995, 743)};
inline constexpr QRect kDrawTabPicture{QPoint(5, 37), QPoint(89, 68)};
inline constexpr QRect kHistoryTabPicture{QPoint(546, 37), QPoint(727, 68)};
inline constexpr QRect kCountdownBox{QPoint(186, 163), QPoint(336, 193)};
inline constexpr QPoint kClockSymbolCentre{349, 53};
inline constexpr int kDigitDiscRadius = 23;
// The rule above the plan panel's buttons.
inline constexpr int kPlanButtonBarTop = kClearPlan.rect.top();

// The disc behind a digit label sits at the label's middle.
inline constexpr QPoint digitDiscCentre(int index) {
    const QRect& label = kDigits[static_cast<size_t>(index)].rect;
    return {label.x() + label.width() / 2, label.y() + label.height() / 2};
}

} // namespace app::layout
