#pragma once
// A picture that moves while it is shown: its frame steps on a timer through a fixed number of frames
// and the picture repaints; the timer rests while the picture is hidden. Subclasses paint frame().

#include <QTimer>
#include <QWidget>

namespace ui {

class AnimatedPicture : public QWidget {
public:
    AnimatedPicture(int frameIntervalMs, int frameCount, QWidget* parent);

    int frame() const { return frame_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int frameCount_;
    int frame_ = 0;
};

} // namespace ui
