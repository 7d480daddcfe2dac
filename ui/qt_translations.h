#pragma once
// Qt's own texts (an edit box's context menu, the standard dialogs) in Chinese, as the program's own
// texts are, whatever the desktop's language. Qt ships them apart (Debian: qt6-translations-l10n); where
// they are missing those texts stay English, and the message boxes name their buttons themselves
// (ui/message_boxes.h).

class QCoreApplication;
class QTranslator;

namespace ui {

// Loads and installs Qt's Chinese texts for the whole program. Returns the translator (owned by the
// application), or null when Qt's translations are not installed.
QTranslator* installQtChinese(QCoreApplication& application);

} // namespace ui
