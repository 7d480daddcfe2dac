#pragma once
// The bet-count box: an integer box with an up-down spinner. Its spinner keeps to the bet range, but the
// user may type any count of up to four digits; the command that applies it holds it to the range.

#include <QSpinBox>

namespace app {

class BetCountEdit : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int kMaxTypedDigits = 4;

    explicit BetCountEdit(QWidget* parent = nullptr);

signals:
    void focusLost();

protected:
    QValidator::State validate(QString& input, int& position) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace app
