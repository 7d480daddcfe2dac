/*
 * Draws history rows by adjusting the options Qt's own item painting works from, then adding a
 * line on top. Sizes and fonts are taken from the window's layout at each call, so a new scale
 * needs no change here.
 */
#include "app/history_row_delegate.h"

#include "app/main_window_layout.h"
#include "app/theme.h"
#include "ui/scaled_layout.h"

#include <QPainter>

namespace app {

HistoryRowDelegate::HistoryRowDelegate(const ui::ScaledLayout& layout, QObject* parent)
    : QStyledItemDelegate(parent), layout_(layout) {}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), layout_.scaled(layout::kHistoryRowHeight)};
}

void HistoryRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base call fills the option from the model, so the settings below must follow it or be
    // overwritten.
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignCenter;
    option->font = layout_.scaled(theme::uiFont(layout::kHistory.font.pixelSize, index.column() == 1));
    const QColor text = index.column() == 1 ? QColor(221, 44, 44) : QColor(51, 51, 51);
    option->palette.setColor(QPalette::Text, text);
    // Selected text keeps its colour; only the ground behind it changes.
    option->palette.setColor(QPalette::HighlightedText, text);
    option->palette.setColor(QPalette::Highlight, QColor(layout::kHistoryTitles.background));
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // bottom() is the last pixel row inside the cell: top 0 and height 30 give 29.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      theme::kSeparator);
}

} // namespace app
