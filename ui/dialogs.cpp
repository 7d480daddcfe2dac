#include "ui/dialogs.h"

#include <fstream>

namespace ui {

void ScriptedDialogs::setNextAnswer(bool accept, std::function<void()> whileShown) {
    answers_.push_back({accept, std::move(whileShown)});
}

bool ScriptedDialogs::show(Buttons buttons, const std::string& text) {
    switch (buttons) {
    case Buttons::Ok:
        messages_.push_back(text);
        return true;
    case Buttons::OkCancel:
        questions_.push_back(text);
        break;
    case Buttons::RetryCancel:
        retryQuestions_.push_back(text);
        break;
    case Buttons::RetryQuit:
        retryQuitQuestions_.push_back(text);
        break;
    }
    if (answers_.empty()) {
        return buttons != Buttons::RetryQuit; // 退出: a connection step against a dead server ends
    }
    const Answer answer = std::move(answers_.front());
    answers_.pop_front();
    if (answer.whileShown) {
        answer.whileShown();
    }
    return answer.accept;
}

void ScriptedDialogs::clear() {
    messages_.clear();
    questions_.clear();
    retryQuestions_.clear();
    retryQuitQuestions_.clear();
}

bool TranscriptDialogs::show(Buttons buttons, const std::string& text) {
    std::ofstream(path_, std::ios::app | std::ios::binary) << text << '\n';
    return buttons != Buttons::RetryCancel && buttons != Buttons::RetryQuit;
}

} // namespace ui
