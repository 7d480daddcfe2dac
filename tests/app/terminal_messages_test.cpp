// The client's terminal: the known start-up chatter of Qt and the web engine is dropped, everything
// else reaches the handler before.
#include "app/terminal_messages.h"

#include <QLoggingCategory>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Checks the terminal's message filter in two steps. The first test asks the noise decision
// directly, row by row, with type, category and text. The second sends real Qt log calls through
// the installed filter and looks at what the handler beneath it collected, so it covers the
// chaining as well as the decision.
TEST(TerminalMessages, DropsOnlyTheKnownChatterAndNeverAnError) {
    const struct {
        QtMsgType type;
        const char* category;
        const char* message;
        bool noise;
    } cases[] = {
        {QtWarningMsg, "default",
         "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", true},
        {QtWarningMsg, "default",
         "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled", true},
        {QtWarningMsg, "qt.qpa.gl", "QXcbIntegration: Cannot create platform OpenGL context", true},
        {QtWarningMsg, "default", "No suitable graphics backend found", true},
        {QtInfoMsg, "default", "Sandboxing disabled by user.", true},
        {QtInfoMsg, "qt.webenginecontext", "\n\nGL Type: disabled\nSurface Type: DefaultRenderableType",
         true},
        // What the user acts on, or a developer reads, stays.
        {QtWarningMsg, "default", "QStandardPaths: wrong permissions on runtime directory /run/user/1000",
         false},
        {QtWarningMsg, "qt.qpa.xcb", "could not connect to display :0", false},
        {QtWarningMsg, "js", "Uncaught ReferenceError: update is not defined", false},
        {QtWarningMsg, "default", "a message that merely mentions No suitable graphics backend found", false},
        // An error is never noise, whatever it says.
        {QtCriticalMsg, "default", "No suitable graphics backend found", false},
        {QtCriticalMsg, "qt.webenginecontext", "the engine could not start", false},
    };
    for (const auto& c : cases) {
        // The same text can go either way: "No suitable graphics backend found" is noise as a
        // warning but not as a critical message. A failed row prints its message and the loop goes
        // on.
        EXPECT_EQ(app::isKnownNoise(c.type, c.category, QString::fromUtf8(c.message)), c.noise) << c.message;
    }
}

// At namespace scope because Qt takes a plain function pointer as handler, which cannot capture a
// local list.
QStringList passed;

void keepPassed(QtMsgType, const QMessageLogContext&, const QString& message) {
    passed << message;
}

Q_LOGGING_CATEGORY(webEngineContext, "qt.webenginecontext")

TEST(TerminalMessages, TheQuietTerminalHandsOnWhatIsNotNoise) {
    // Must come before quietTerminal(), which hands what it keeps to the handler already in place.
    qInstallMessageHandler(keepPassed);
    app::quietTerminal();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
    qCInfo(webEngineContext) << "GL Type: disabled";
    qWarning("the settings file cannot be written");
    qCritical("No suitable graphics backend found");
    qInstallMessageHandler(nullptr); // Qt's own again, for the tests after this one
    // Compares order and count too, so a dropped message that slipped through fails here. The
    // parentheses keep the list's comma from splitting the macro's arguments.
    EXPECT_EQ(passed, (QStringList{QStringLiteral("the settings file cannot be written"),
                                   QStringLiteral("No suitable graphics backend found")}));
}

} // namespace
