#pragma once
// A small balloon that points at a screen point and goes away by itself: the copy confirmation.

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace app {

class BalloonTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownMs = 2500;

    explicit BalloonTip(QWidget* owner);

    // Shows text in a balloon whose arrow tip touches the given global point.
    void popUp(const QString& text, QPoint tipGlobal);

    QString text() const { return text_; }
    QPoint tipPoint() const { return tip_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
    QPoint tip_;
    QTimer hideTimer_;
};

} // namespace app
