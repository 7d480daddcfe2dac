#pragma once
// A ring around the control of a window that has the keyboard focus. The picture buttons are drawn by
// hand and show no focus of their own, the plan text box and the history list have no frame to show it
// on, and the styled controls show it faintly: one ring, laid over the control (on its outer edge, in
// its own panel, so that no neighbour hides it), shows every one of them. It follows the focus, and
// goes while no control of the window has it.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace app {

class FocusRing : public QWidget {
    Q_OBJECT
public:
    // `controlOf` tells the window's control a focused widget belongs to (a box's inner editor, the web
    // panel's view), or null where it belongs to none.
    FocusRing(QWidget& window, std::function<QWidget*(QWidget* focused)> controlOf);

    // The control ringed; null while none is.
    QWidget* control() const { return control_.data(); }

    // The ring's width follows the window's scale.
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();

    QWidget& window_;
    std::function<QWidget*(QWidget*)> controlOf_;
    QPointer<QWidget> control_;
    double scale_ = 1.0;
};

} // namespace app
