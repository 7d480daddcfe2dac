#pragma once
// Real message boxes for the Dialogs seam (ui/dialogs.h): modal dialogs above other windows with no
// minimise or maximise button, caption 信息：,
// the text as plain text with the system's CR LF line ends shown as line breaks, and buttons named in
// Chinese (确定, 取消, 重试, 退出) by the box itself.

#include "ui/dialogs.h"

#include <memory>

namespace ui {

inline constexpr const char* kOkButtonText = "确定";
inline constexpr const char* kCancelButtonText = "取消";
inline constexpr const char* kRetryButtonText = "重试";
inline constexpr const char* kQuitButtonText = "退出";

class MessageBoxDialogs final : public Dialogs {
public:
    bool show(Buttons buttons, const std::string& text) override;
};

// The boxes a program shows: real ones, or a transcript when kDialogTranscriptVariable names a file.
std::unique_ptr<Dialogs> programDialogs();

} // namespace ui
