#pragma once
// The connecting window's loading picture: a ring of dots whose bright head runs round, driven by a timer.

#include <QTimer>
#include <QWidget>

namespace app {

class LoadingPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotCount = 12;
    static constexpr int kFrameMs = 80;

    explicit LoadingPicture(QWidget* parent = nullptr);

    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

} // namespace app
