#pragma once
// How the history list draws its rows: 30 pixels high, centred, the drawn digits in bold red and a
// hairline under every row, all at the main window's scale.

#include <QStyledItemDelegate>

namespace ui {
class ScaledLayout;
}

namespace app {

class HistoryRowDelegate : public QStyledItemDelegate {
public:
    // The layout is the window's; it outlives the delegate.
    HistoryRowDelegate(const ui::ScaledLayout& layout, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const ui::ScaledLayout& layout_;
};

} // namespace app
