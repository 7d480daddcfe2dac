/*
 * Drives a real browser over two hops: HTTP requests go to a chromedriver child process, which in
 * turn runs the browser. Construction starts the driver, learns its port from its output file and
 * opens a session; the page methods then build their paths from session_ and go through command(),
 * which connects to port_. A failed command throws nothing: it writes error_ and returns null.
 * Teardown runs the other way round, session first and driver second.
 */
#include "tests/support/web_browser.h"

#include "tests/support/child_process.h"
#include "tests/support/wait.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <regex>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr const char* kDriverProgram = "/usr/bin/chromedriver";
constexpr const char* kBrowserProgram = "/usr/bin/chromium";
constexpr auto kStartLimit = std::chrono::seconds(30);
// A page load, a browser's start: the driver answers within this or not at all.
constexpr time_t kCommandLimitSeconds = 60;

// "ChromeDriver was started successfully on port 38917."
int announcedPort(const std::string& output) {
    // The whole output so far is searched, so lines before the announcement do no harm. The
    // example line gives 38917; 0 means not announced yet, which is what startDriver() polls on.
    std::smatch port;
    return std::regex_search(output, port, std::regex("started successfully on port ([0-9]+)"))
               ? std::stoi(port[1])
               : 0;
}

std::string fromBase64(const std::string& text) {
    // Four characters carry three bytes: a text of 8 characters gets room for 6.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // Text that is not base64 gives a negative length; the empty result reads as a failed
    // screenshot.
    if (length < 0) {
        return {};
    }
    // The block's padding decodes as zero bytes.
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    // "QQ==" decodes to 3 bytes, of which 2 are padding, so the single byte "A" stays.
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

nlohmann::json chromeOptions(const BrowserScreen& screen, const std::string& profile) {
    std::vector<std::string> arguments = {"--headless",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--user-data-dir=" + profile};
    // The browser's sandbox does not run under root.
    if (::geteuid() == 0) {
        arguments.emplace_back("--no-sandbox");
    }
    // The first tab opens on a blank page rather than the new-tab page, which with Debian's search engine
    // asks for a page outside this machine and holds the first navigation up until that fails (a second
    // or more).
    nlohmann::json options = {
        {"binary", kBrowserProgram},
        {"prefs", {{"session.restore_on_startup", 4}, {"session.startup_urls", {"about:blank"}}}}};
    // The two kinds of screen take their size by different ways. kPhoneScreen becomes 390 x 844 at
    // ratio 3 in the driver's emulation; kDesktopScreen becomes the arguments
    // --window-size=1280,900 and --force-device-scale-factor=1.000000.
    if (screen.phone) {
        options["mobileEmulation"] = {
            {"deviceMetrics",
             {{"width", screen.widthPx}, {"height", screen.heightPx}, {"pixelRatio", screen.pixelRatio}}}};
    } else {
        arguments.push_back("--window-size=" + std::to_string(screen.widthPx) + "," +
                            std::to_string(screen.heightPx));
        arguments.push_back("--force-device-scale-factor=" + std::to_string(screen.pixelRatio));
    }
    // Stored last, since the desktop branch still adds arguments and the options hold a copy.
    options["args"] = arguments;
    return options;
}

} // namespace

WebBrowser::WebBrowser(const BrowserScreen& screen) {
    if (startDriver()) {
        startSession(screen);
    }
}

WebBrowser::~WebBrowser() {
    // The driver must still be running to pass this on to the browser. After a failed start there
    // is no session to end.
    if (!session_.empty()) {
        command("DELETE", "/session/" + session_);
    }
    if (driver_) {
        driver_->stop(std::chrono::seconds(5));
    }
}

// Given port 0, chromedriver takes a free IPv6 port and then asks for the same number on IPv4, which
// another test may hold: it then says so and ends, and a fresh start picks another number.
bool WebBrowser::startDriver() {
    constexpr int kMostStarts = 5;
    const std::string output = directory_.file("driver-output.txt");
    for (int start = 0; start < kMostStarts && port_ == 0; ++start) {
        driver_ = std::make_unique<ChildProcess>(kDriverProgram, std::vector<std::string>{"--port=0"},
                                                 std::vector<std::string>{}, directory_.path().string(),
                                                 ChildOutput{output, directory_.file("driver-errors.txt")});
        // The condition stores the port as it polls. A driver that has ended stops the wait at
        // once, with port_ still 0, instead of using up the 30 seconds.
        waitUntil([&] { return (port_ = announcedPort(readFile(output))) != 0 || driver_->ended(); },
                  kStartLimit);
        // Only a port clash earns another start. Any other failure would likely repeat, and a
        // silent driver costs one time limit rather than five.
        if (port_ == 0 && readFile(output).find("port not available") == std::string::npos) {
            break;
        }
    }
    if (port_ == 0) {
        error_ = std::string("chromedriver did not start (") + kDriverProgram + "): " + readFile(output) +
                 readFile(directory_.file("driver-errors.txt"));
    }
    return port_ != 0;
}

bool WebBrowser::startSession(const BrowserScreen& screen) {
    const nlohmann::json capabilities = {
        {"capabilities",
         {{"alwaysMatch", {{"goog:chromeOptions", chromeOptions(screen, directory_.file("profile"))}}}}}};
    const nlohmann::json value = command("POST", "/session", capabilities);
    // On failure the value is null, session_ stays empty and ok() is false, with the reason
    // already in error_.
    if (value.is_object() && value.contains("sessionId")) {
        session_ = value["sessionId"].get<std::string>();
    }
    return ok();
}

nlohmann::json WebBrowser::command(const std::string& method, const std::string& path,
                                   const nlohmann::json& body) {
    httplib::Client driver("127.0.0.1", port_);
    driver.set_connection_timeout(5);
    driver.set_read_timeout(kCommandLimitSeconds);
    // WebDriver expects a JSON object in every POST, so a missing body goes out as {}. GET and
    // DELETE do not send it.
    const std::string content = body.is_null() ? "{}" : body.dump();
    const auto answer = method == "GET"      ? driver.Get(path)
                        : method == "DELETE" ? driver.Delete(path)
                                             : driver.Post(path, content, "application/json");
    if (!answer) {
        error_ = method + " " + path + ": no answer from chromedriver (" +
                 httplib::to_string(answer.error()) + ")";
        return nullptr;
    }
    // With exceptions turned off, a malformed answer parses to a discarded value, which the
    // is_object() test below refuses.
    const auto reply = nlohmann::json::parse(answer->body, nullptr, false);
    // WebDriver reports its errors under "value" too, so the status has to be checked as well; the
    // raw body goes into the message.
    if (answer->status != 200 || !reply.is_object() || !reply.contains("value")) {
        error_ = method + " " + path + ": " + std::to_string(answer->status) + " " + answer->body;
        return nullptr;
    }
    // This can be null on success, as for a script that returns nothing, so open() and
    // preferColorScheme() judge by error_ and not by the value.
    return reply["value"];
}

bool WebBrowser::open(const std::string& url) {
    // A successful command leaves error_ alone; without this an earlier failure would make a good
    // page load return false.
    error_.clear();
    command("POST", "/session/" + session_ + "/url", {{"url", url}});
    return error_.empty();
}

nlohmann::json WebBrowser::run(const std::string& script) {
    return command("POST", "/session/" + session_ + "/execute/sync",
                   {{"script", script}, {"args", nlohmann::json::array()}});
}

bool WebBrowser::preferColorScheme(const std::string& scheme) {
    // The innermost extra braces make "features" a list holding one object with a name and a
    // value.
    const nlohmann::json media = {
        {"cmd", "Emulation.setEmulatedMedia"},
        {"params", {{"features", {{{"name", "prefers-color-scheme"}, {"value", scheme}}}}}}};
    error_.clear();
    command("POST", "/session/" + session_ + "/goog/cdp/execute", media);
    return error_.empty();
}

std::string WebBrowser::screenshotPng() {
    const nlohmann::json picture = command("GET", "/session/" + session_ + "/screenshot");
    // A failed command gives null, which is no string, and so ends as empty bytes.
    return picture.is_string() ? fromBase64(picture.get<std::string>()) : std::string();
}

} // namespace testsupport
