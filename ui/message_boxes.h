#pragma once
// Real message boxes for the Dialogs seam (ui/dialogs.h): modal, above other windows, caption 信息：,
// the text as plain text with the system's CR LF line ends shown as line breaks.

#include "ui/dialogs.h"

namespace ui {

class MessageBoxDialogs final : public Dialogs {
public:
    bool show(Buttons buttons, const std::string& text) override;
};

} // namespace ui
