#pragma once
// Every message box of the client goes through this interface, so tests can read the messages and
// answer the questions without a window in the way.

#include <deque>
#include <string>
#include <vector>

class QWidget;

namespace app {

// Caption of every message box.
inline constexpr const char* kMessageCaption = "信息：";

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with one OK button; returns when the user has closed it.
    virtual void showMessage(const std::string& text) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool askOkCancel(const std::string& text) = 0;
};

// Real message boxes.
class MessageBoxDialogs : public Dialogs {
public:
    void showMessage(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
};

// Records every message and answers questions from a script (OK when the script has run out).
class ScriptedDialogs : public Dialogs {
public:
    void setNextAnswer(bool ok) { answers_.push_back(ok); }

    void showMessage(const std::string& text) override { messages_.push_back(text); }
    bool askOkCancel(const std::string& text) override;

    // Messages and questions in the order they came.
    const std::vector<std::string>& messages() const { return messages_; }
    const std::vector<std::string>& questions() const { return questions_; }
    void clear() {
        messages_.clear();
        questions_.clear();
    }

private:
    std::vector<std::string> messages_;
    std::vector<std::string> questions_;
    std::deque<bool> answers_;
};

// For runs without a person at the screen (tests of the executable, screenshots): every message and
// question is appended to a file, one line each, and questions are answered with OK.
class TranscriptDialogs : public Dialogs {
public:
    explicit TranscriptDialogs(std::string path) : path_(std::move(path)) {}
    void showMessage(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;

private:
    std::string path_;
};

// The environment variable that names such a file.
inline constexpr const char* kDialogTranscriptVariable = "SSC_DIALOG_TRANSCRIPT";

} // namespace app
