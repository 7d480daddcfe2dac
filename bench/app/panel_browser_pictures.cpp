// The README's pictures of the web panel in a browser: lottery-server on the loopback (its made-up
// history), its panel page in headless chromium as a phone shows it (390 × 844 CSS px at a pixel ratio
// of 3) and as a desktop window of 1280 × 900 px does, each saved as PNG. Not a benchmark: it makes
// pictures.
//
//   panel-browser-pictures DIRECTORY      writes DIRECTORY/panel-phone.png and panel-desktop.png
#include "tests/support/server_control.h"
#include "tests/support/web_browser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool savePicture(const testsupport::BrowserScreen& screen, const std::string& address,
                 const std::filesystem::path& file) {
    testsupport::WebBrowser browser(screen);
    if (!browser.ok() || !browser.open(address)) {
        std::fprintf(stderr, "the browser did not show the panel: %s\n", browser.error().c_str());
        return false;
    }
    const std::string png = browser.screenshotPng();
    std::ofstream out(file, std::ios::binary);
    if (png.empty() || !(out << png)) {
        std::fprintf(stderr, "no picture written to %s: %s\n", file.c_str(), browser.error().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel-browser-pictures DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory(argv[1]);
    testsupport::ServerProcess server(testsupport::quietServer());
    const std::string address = server.baseUrl() + "/panel";
    const bool phone = savePicture(testsupport::kPhoneScreen, address, directory / "panel-phone.png");
    const bool desktop = savePicture(testsupport::kDesktopScreen, address, directory / "panel-desktop.png");
    return phone && desktop ? 0 : 1;
}
