#pragma once
// The connecting window's loading picture: a ring of dots whose bright head runs round, driven by a timer.

#include "ui/animated_picture.h"

namespace app {

class LoadingPicture : public ui::AnimatedPicture {
    Q_OBJECT
public:
    static constexpr int kDotCount = 12;
    static constexpr int kFrameMs = 80;

    explicit LoadingPicture(QWidget* parent = nullptr);

    // The scale its window is drawn at: the ring and its dots follow it.
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale_ = 1.0;
};

} // namespace app
