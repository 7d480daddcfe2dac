#pragma once
// Everything the update check needs from the client shell: its constants and the few services it calls
// (closing the connecting notice, message boxes, starting a process, ending this one). The shell fills
// the constants and the notice; qtUpdateShell() provides the Qt services; tests replace any of them.

#include <functional>
#include <string>
#include <vector>

namespace update {

struct UpdateShell {
    std::string appName;     // shown in the prompt, handed to the updater
    std::string appVersion;  // own version, "1.15"
    std::string exeFileName; // the client's executable file name (exeBaseName; no suffix here)
    std::string updaterPath; // where the updater goes: updaterPathIn(run directory)

    std::function<void()> closeConnectingNotice;
    std::function<void()> processPendingEvents;
    // OK and Cancel; true for OK.
    std::function<bool(const std::string& caption, const std::string& text)> askOkCancel;
    std::function<void(const std::string& text)> showMessage;
    // Starts a program with an argument list, never through a shell; false when it could not start.
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> startDetached;
    // Ends the process at once; returns only in tests.
    std::function<void(int exitCode)> endProcess;
};

// Qt message boxes with the default caption, QCoreApplication::processEvents, QProcess::startDetached and
// an immediate exit. The constants and closeConnectingNotice are left for the shell to set.
UpdateShell qtUpdateShell();

} // namespace update
