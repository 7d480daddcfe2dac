// The web panel in a real browser (chromium, headless), as a phone shows it and as a desktop window of
// 1280 px does: laid out at the screen's own width with nothing wider than the screen, text large
// enough for a phone, balls that stay round, a column of readable width on the desktop, the dark scheme
// when the user prefers it, and an icon that comes with the page.

#include "tests/support/server_control.h"
#include "tests/support/web_browser.h"

#include <gtest/gtest.h>

namespace {

using testsupport::BrowserScreen;
using testsupport::ServerProcess;
using testsupport::WebBrowser;

class PanelInABrowser : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new ServerProcess(testsupport::quietServer()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static std::string panelAddress() { return server->baseUrl() + "/panel"; }

    static ServerProcess* server;
};
ServerProcess* PanelInABrowser::server = nullptr;

// The page's layout as the browser made it: its widths, the smallest text it shows (an exponent's
// excepted) with where it is, the smallest text inside its tables, and the size of every ball (the
// latest draw's and the trend's marks).
constexpr const char* kLayoutScript = R"js(
var root = document.documentElement;
var smallest = {size: 1e9, where: ''};
var inTables = 1e9;
var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
while (walker.nextNode()) {
  var element = walker.currentNode.parentElement;
  var text = walker.currentNode.textContent.trim();
  if (!text || element.closest('script, sup')) continue;
  var size = parseFloat(getComputedStyle(element).fontSize);
  if (size < smallest.size) smallest = {size: size, where: element.tagName + ': ' + text.slice(0, 24)};
  if (element.closest('table')) inTables = Math.min(inTables, size);
}
var body = document.body.getBoundingClientRect();
return {
  scrollWidth: root.scrollWidth, clientWidth: root.clientWidth, innerWidth: innerWidth,
  bodyLeft: body.left, bodyRight: root.clientWidth - body.right, bodyWidth: body.width,
  smallestText: smallest.size, smallestWhere: smallest.where, smallestInTables: inTables,
  balls: Array.from(document.querySelectorAll('.ball, td.hit b')).map(function (ball) {
    var box = ball.getBoundingClientRect();
    return [box.width, box.height];
  })
};
)js";

constexpr double kLeastPhoneTextPx = 14;
constexpr double kWidestReadableColumnPx = 760;

void expectRoundBalls(const nlohmann::json& layout) {
    const auto& balls = layout["balls"];
    // Five for the latest draw and one mark for each of the trend's rows.
    EXPECT_GT(balls.size(), 5u);
    for (const auto& ball : balls) {
        EXPECT_GT(ball[0].get<double>(), 10);
        EXPECT_NEAR(ball[0].get<double>(), ball[1].get<double>(), 0.5) << ball;
    }
}

TEST_F(PanelInABrowser, OnAPhoneThePageFitsItsWidthWithTextLargeEnoughAndRoundBalls) {
    const BrowserScreen screen = testsupport::kPhoneScreen;
    WebBrowser phone(screen);
    ASSERT_TRUE(phone.ok()) << phone.error();
    ASSERT_TRUE(phone.open(panelAddress())) << phone.error();
    const nlohmann::json layout = phone.run(kLayoutScript);
    ASSERT_TRUE(layout.is_object()) << phone.error();
    // Laid out at the phone's own width (not a desktop's 980 px scaled down), and nothing wider.
    EXPECT_EQ(layout["innerWidth"], screen.widthPx);
    EXPECT_EQ(layout["scrollWidth"], layout["clientWidth"]);
    EXPECT_GE(layout["smallestInTables"].get<double>(), kLeastPhoneTextPx);
    EXPECT_GE(layout["smallestText"].get<double>(), kLeastPhoneTextPx) << layout["smallestWhere"];
    expectRoundBalls(layout);
}

TEST_F(PanelInABrowser, OnADesktopThePageKeepsAReadableColumnWithRoundBalls) {
    const BrowserScreen screen = testsupport::kDesktopScreen;
    WebBrowser desktop(screen);
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    ASSERT_TRUE(desktop.open(panelAddress())) << desktop.error();
    const nlohmann::json layout = desktop.run(kLayoutScript);
    ASSERT_TRUE(layout.is_object()) << desktop.error();
    EXPECT_EQ(layout["innerWidth"], screen.widthPx);
    EXPECT_EQ(layout["scrollWidth"], layout["clientWidth"]);
    EXPECT_LE(layout["bodyWidth"].get<double>(), kWidestReadableColumnPx);
    EXPECT_NEAR(layout["bodyLeft"].get<double>(), layout["bodyRight"].get<double>(), 1) << "centred";
    expectRoundBalls(layout);
}

// Relative luminance of a computed "rgb(r, g, b)" colour, 0 (black) to 1 (white).
double luminance(const std::string& colour) {
    int red = 0, green = 0, blue = 0;
    if (std::sscanf(colour.c_str(), "rgb(%d, %d, %d)", &red, &green, &blue) != 3) {
        return -1;
    }
    return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255;
}

TEST_F(PanelInABrowser, TheDarkSchemeIsShownWhenTheUserPrefersIt) {
    WebBrowser phone(testsupport::kPhoneScreen);
    ASSERT_TRUE(phone.ok()) << phone.error();
    ASSERT_TRUE(phone.open(panelAddress())) << phone.error();
    const auto colours = [&] {
        return phone.run("var style = getComputedStyle(document.body);"
                         "var table = getComputedStyle(document.querySelector('#today table'));"
                         "var cell = getComputedStyle(document.querySelector('#today td'));"
                         "return [style.backgroundColor, style.color, table.backgroundColor, cell.color];");
    };
    const struct {
        const char* scheme;
        bool dark;
    } cases[] = {{"dark", true}, {"light", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(phone.preferColorScheme(c.scheme)) << phone.error();
        const nlohmann::json shown = colours();
        ASSERT_TRUE(shown.is_array()) << phone.error();
        for (size_t ground = 0; ground < 4; ground += 2) {
            const double background = luminance(shown[ground]);
            const double text = luminance(shown[ground + 1]);
            EXPECT_EQ(background < 0.2, c.dark) << c.scheme << " " << shown;
            EXPECT_EQ(text > 0.6, c.dark) << c.scheme << " " << shown;
        }
    }
}

// The icon is part of the page (no request leaves it for one) and is a picture the browser can show.
TEST_F(PanelInABrowser, ThePageBringsItsOwnIcon) {
    WebBrowser desktop(testsupport::kDesktopScreen);
    ASSERT_TRUE(desktop.ok()) << desktop.error();
    ASSERT_TRUE(desktop.open(panelAddress())) << desktop.error();
    const nlohmann::json icon = desktop.run(R"js(
var link = document.querySelector('link[rel=icon]');
if (!link) return null;
return new Promise(function (done) {
  var picture = new Image();
  picture.onload = function () { done({scheme: new URL(link.href).protocol, width: picture.naturalWidth}); };
  picture.onerror = function () { done({scheme: new URL(link.href).protocol, width: 0}); };
  picture.src = link.href;
});
)js");
    ASSERT_TRUE(icon.is_object()) << desktop.error() << icon;
    EXPECT_EQ(icon["scheme"], "data:");
    EXPECT_GT(icon["width"].get<int>(), 0);
}

} // namespace
