#pragma once
// What the client writes on its terminal. At every start Qt and the web engine tell of graphics the
// client does without on purpose (it draws in software: no OpenGL context, no graphics backend), of the
// runtime folder they chose when the session names none, of the renderer's sandbox turned off under
// root, and of the engine's whole set-up; none of it asks anything of the user, so it stays out of the
// terminal unless SSC_VERBOSE=1. Every other message, and every critical or fatal one, goes on to
// Qt's own handler as before.
//
//     const bool verbose = app::verboseTerminal();
//     if (!verbose) app::quietTerminal();   // first thing in main: Qt speaks before its application

#include <QString>
#include <QtGlobal>
#include <string_view>

namespace app {

inline constexpr const char* kVerboseVariable = "SSC_VERBOSE";

// SSC_VERBOSE=1: everything Qt and the web engine say reaches the terminal.
bool verboseTerminal();

// Whether a message is start-up chatter that asks nothing of the user. `category` is Qt's ("default"
// for plain qWarning and the like).
bool isKnownNoise(QtMsgType type, std::string_view category, const QString& message);

// From now on the known noise is dropped and the rest handed to the handler installed before.
void quietTerminal();

} // namespace app
