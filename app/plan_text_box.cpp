/*
 * Shows the plan text in a read-only editor and keeps the string it was given beside the displayed
 * copy. Both ways of setting text go through setPlanText, and the key handler turns a cut into a
 * copy.
 */
#include "app/plan_text_box.h"

#include "app/theme.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace app {

PlanTextBox::PlanTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // setReadOnly sets the interaction flags itself, so keyboard selection has to be added after
    // it.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setFont(theme::uiFont(13));
    document()->setDocumentMargin(8);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
}

void PlanTextBox::setPlanText(const std::string& text) {
    planText_ = text;
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

void PlanTextBox::showPlanText(const std::string& text) {
    setPlanText(text);
    // Queued events run inside this call, so timers and other handlers may fire before it returns.
    QCoreApplication::processEvents();
}

void PlanTextBox::keyPressEvent(QKeyEvent* event) {
    // Cutting copies and leaves the text; everything that could edit is refused by the read-only box.
    if (event->matches(QKeySequence::Cut)) {
        copy();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace app
