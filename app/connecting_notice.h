#pragma once
// Shows and closes the connecting window during start-up.

#include <QPointer>
#include <functional>
#include <string>

namespace app {

class ConnectingWindow;

inline constexpr const char* kConnectingMessage = "正在连接服务器……";

class ConnectingNotice {
public:
    ConnectingNotice() = default;
    ~ConnectingNotice();
    ConnectingNotice(const ConnectingNotice&) = delete;
    ConnectingNotice& operator=(const ConnectingNotice&) = delete;

    // Opens the window with the message and lets it paint. False, and nothing else, when it is open.
    bool show(const std::string& message);
    // Destroys the window; false when it was not open.
    bool close();

    ConnectingWindow* window() const;

    // What a user's close request does to the windows opened from now on (the default ends the process).
    void setCloseRequestHandler(std::function<void()> handler) { closeRequestHandler_ = std::move(handler); }

private:
    QPointer<ConnectingWindow> window_;
    std::function<void()> closeRequestHandler_;
};

} // namespace app
