/*
 * Drives the frame counter from a timer that the show and hide events start and stop.
 */
#include "ui/animated_picture.h"

namespace ui {

AnimatedPicture::AnimatedPicture(int frameIntervalMs, int frameCount, QWidget* parent)
    : QWidget(parent), frameCount_(frameCount) {
    timer_.setInterval(frameIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps after the last frame: with 4 frames, 3 becomes 0. frameCount_ must not be zero.
        frame_ = (frame_ + 1) % frameCount_;
        update();
    });
}

void AnimatedPicture::showEvent(QShowEvent* event) {
    timer_.start();
    QWidget::showEvent(event);
}

void AnimatedPicture::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

} // namespace ui
