#pragma once
// A button drawn from three pictures, one for each state: normal, under the mouse, pressed.

#include <QAbstractButton>

namespace app {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look {
        Minimise, // a white bar on the title band
        Close,    // a white cross on the title band, red under the mouse
        Push,     // a text on a blue button picture
    };
    enum class State { Normal, Hover, Pressed };

    PictureButton(Look look, QWidget* parent = nullptr);

    Look look() const { return look_; }
    State state() const;

    // The picture of one state at the button's size, as it is painted.
    QPixmap picture(State state) const;

    // The scale its window is drawn at: the picture's strokes, corners and glyphs follow it.
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintPicture(QPainter& painter, State state) const;

    Look look_;
    bool hovered_ = false;
    double scale_ = 1.0;
};

} // namespace app
