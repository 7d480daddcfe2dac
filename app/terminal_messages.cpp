#include "app/terminal_messages.h"

#include <QMessageLogContext>

namespace app {
namespace {

struct Noise {
    std::string_view category; // empty: any
    std::string_view start;    // empty: the whole category
};

const Noise kNoise[] = {
    // The session names no runtime folder (a console, su, a virtual screen): Qt makes one and says so.
    {{}, "QStandardPaths: XDG_RUNTIME_DIR not set"},
    // The platform is told to offer no OpenGL (app/web_engine_setup.h), and says it has none.
    {{}, "QXcbIntegration: Cannot create platform OpenGL context"},
    // The engine's compositor finds no GPU backend, which is what drawing in software means.
    {{}, "No suitable graphics backend found"},
    // The renderer's sandbox cannot run under root; the client turns it off there itself.
    {{}, "Sandboxing disabled by user."},
    // The engine's whole set-up (its GL type, surface, every switch), at every start.
    {"qt.webenginecontext", {}},
};

QtMessageHandler previousHandler = nullptr;

void dropKnownNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::string_view category = context.category != nullptr ? context.category : "default";
    if (!isKnownNoise(type, category, message)) {
        previousHandler(type, context, message);
    }
}

} // namespace

bool verboseTerminal() {
    return qgetenv(kVerboseVariable) == "1";
}

bool isKnownNoise(QtMsgType type, std::string_view category, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        return false;
    }
    for (const Noise& noise : kNoise) {
        const bool inCategory = noise.category.empty() || noise.category == category;
        const bool starts = noise.start.empty() ||
                            message.startsWith(QString::fromUtf8(noise.start.data(),
                                                                 static_cast<qsizetype>(noise.start.size())));
        if (inCategory && starts) {
            return true;
        }
    }
    return false;
}

void quietTerminal() {
    if (previousHandler == nullptr) {
        previousHandler = qInstallMessageHandler(dropKnownNoise);
    }
}

} // namespace app
