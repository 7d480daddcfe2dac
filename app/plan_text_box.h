#pragma once
// The plan text box: it shows the plan text and its statistics, can be selected and copied (Ctrl+C, and
// Ctrl+X copies too) and cannot be changed by the user in any way; it opens no context menu.

#include "plans/plan_text_target.h"

#include <QPlainTextEdit>
#include <string>

namespace app {

class PlanTextBox : public QPlainTextEdit, public plans::PlanTextTarget {
    Q_OBJECT
public:
    explicit PlanTextBox(QWidget* parent = nullptr);

    // The plan view's writes: the text as setPlanText, then pending window events run so the box
    // repaints at once.
    void showPlanText(const std::string& text) override;

    // Replaces the whole text and puts the caret at the end, so the newest rows and the statistics are
    // in view. The text is kept exactly as given (its CR LF line ends included).
    void setPlanText(const std::string& text);
    const std::string& planText() const { return planText_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string planText_;
};

} // namespace app
