#pragma once
// Debian's chromium, driven by its chromedriver over the WebDriver protocol, for tests and pictures of
// pages in a real browser: headless, in a new empty profile, with none of its own traffic (no updates,
// no sync, no QUIC), as a phone (the driver's mobile emulation: a touch screen, and the page's viewport
// meta honoured as a phone's browser does) or as a desktop window. The driver listens on a loopback port
// the system picks.
//
//     testsupport::WebBrowser phone(testsupport::kPhoneScreen);
//     ASSERT_TRUE(phone.open(server.baseUrl() + "/panel")) << phone.error();
//     const auto width = phone.run("return document.documentElement.scrollWidth");

#include "tests/support/temp_dir.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

class ChildProcess;

struct BrowserScreen {
    int widthPx = 0; // CSS pixels
    int heightPx = 0;
    double pixelRatio = 1;
    bool phone = false;
};
inline constexpr BrowserScreen kPhoneScreen{390, 844, 3, true};
inline constexpr BrowserScreen kDesktopScreen{1280, 900, 1, false};

class WebBrowser {
public:
    // Starts the driver and one browser session; ok() tells whether both came up, error() why not.
    explicit WebBrowser(const BrowserScreen& screen);
    ~WebBrowser(); // ends the session (and with it the browser), then the driver
    WebBrowser(const WebBrowser&) = delete;
    WebBrowser& operator=(const WebBrowser&) = delete;

    bool ok() const { return !session_.empty(); }
    // Why the last step failed.
    const std::string& error() const { return error_; }

    // Opens the address and waits until the page has loaded.
    bool open(const std::string& url);
    // Runs a script (a function body that ends in `return`) in the page: its value, or null on failure.
    nlohmann::json run(const std::string& script);
    // Tells the page the user prefers the "dark" or the "light" colour scheme.
    bool preferColorScheme(const std::string& scheme);
    // What the viewport shows now, as PNG bytes at the screen's pixel ratio; empty on failure.
    std::string screenshotPng();

private:
    // One WebDriver command; its "value", or null with error_ set.
    nlohmann::json command(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nullptr);
    bool startDriver();
    bool startSession(const BrowserScreen& screen);

    TempDir directory_; // the driver's output and the browser's profile
    std::unique_ptr<ChildProcess> driver_;
    int port_ = 0;
    std::string session_;
    std::string error_;
};

} // namespace testsupport
