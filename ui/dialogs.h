#pragma once
// The message-box seam of the client and the updater. Every box has the caption 信息：, one of three sets
// of buttons, and a text that is shown as plain text (texts come from servers and files). The logic
// asks through Dialogs and never sees a widget:
//   MessageBoxDialogs (ui/message_boxes.h)  real boxes, for the programs
//   ScriptedDialogs                         tests: records every box and answers from a script
//   TranscriptDialogs                       runs without a person at the screen: writes every box to a
//                                           file (ui::programDialogs() in ui/message_boxes.h gives it
//                                           to the client and the updater when SSC_DIALOG_TRANSCRIPT
//                                           names one)
// This header and its source use no Qt, so update/ can ask the user without linking it.

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ui {

inline constexpr const char* kMessageCaption = "信息：";
inline constexpr const char* kDialogTranscriptVariable = "SSC_DIALOG_TRANSCRIPT";

enum class Buttons {
    Ok,          // a message
    OkCancel,    // a question; OK accepts
    RetryCancel, // a failure the user may try again; Retry accepts
    RetryQuit,   // a failure that ends the program unless the user tries again; Retry accepts
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows the text with the buttons and returns once the box is closed: true for OK or Retry.
    virtual bool show(Buttons buttons, const std::string& text) = 0;

    void showMessage(const std::string& text) { show(Buttons::Ok, text); }
    bool askOkCancel(const std::string& text) { return show(Buttons::OkCancel, text); }
    bool askRetryCancel(const std::string& text) { return show(Buttons::RetryCancel, text); }
    bool askRetryQuit(const std::string& text) { return show(Buttons::RetryQuit, text); }
};

// Records every box, in the order they came, and answers questions from a script: OK or Retry once the
// script has run out, but 退出 to 重试/退出, so that a connection step against a dead server ends.
class ScriptedDialogs : public Dialogs {
public:
    // The answer to the next question. `whileShown` runs before the answer is given: what the user does
    // while the box is up (closing the program that holds a file, say).
    void setNextAnswer(bool accept, std::function<void()> whileShown = {});

    bool show(Buttons buttons, const std::string& text) override;

    const std::vector<std::string>& messages() const { return messages_; }
    const std::vector<std::string>& questions() const { return questions_; }           // OK and Cancel
    const std::vector<std::string>& retryQuestions() const { return retryQuestions_; } // Retry and Cancel
    const std::vector<std::string>& retryQuitQuestions() const {
        return retryQuitQuestions_;
    } // Retry and Quit
    void clear();

private:
    struct Answer {
        bool accept = true;
        std::function<void()> whileShown;
    };

    std::vector<std::string> messages_;
    std::vector<std::string> questions_;
    std::vector<std::string> retryQuestions_;
    std::vector<std::string> retryQuitQuestions_;
    std::deque<Answer> answers_;
};

// Appends every box's text to a file, one line each. Questions are answered with OK; a Retry box is
// answered with Cancel or Quit, since nobody is there to clear what failed and retrying would never end.
class TranscriptDialogs : public Dialogs {
public:
    explicit TranscriptDialogs(std::string path) : path_(std::move(path)) {}
    bool show(Buttons buttons, const std::string& text) override;

private:
    std::string path_;
};

} // namespace ui
