#pragma once
// The updater's message boxes, behind an interface so that tests can read and answer them.

#include <string>

namespace updater {

class UpdaterPrompts {
public:
    virtual ~UpdaterPrompts() = default;
    // A message with one OK button.
    virtual void showMessage(const std::string& text) = 0;
    // A question with Retry and Cancel; true for Retry.
    virtual bool askRetry(const std::string& text) = 0;
};

// The real boxes, with the system's default caption.
class MessageBoxPrompts final : public UpdaterPrompts {
public:
    void showMessage(const std::string& text) override;
    bool askRetry(const std::string& text) override;
};

} // namespace updater
