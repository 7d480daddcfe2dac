#include "cli/text_wrap.h"

#include "text/split.h"
#include "text/utf8.h"

namespace cli {
namespace {

// Chinese punctuation that must not begin a line, and that which must not end one.
constexpr std::u32string_view kNoBreakBefore = U"，。、；：？！）》」』”’…%";
constexpr std::u32string_view kNoBreakAfter = U"（《「『“‘";

bool mayBreakBetween(char32_t before, char32_t after) {
    if (before == 0 || before == U' ' || !(text::isWideCharacter(before) || text::isWideCharacter(after))) {
        return false;
    }
    return kNoBreakBefore.find(after) == std::u32string_view::npos &&
           kNoBreakAfter.find(before) == std::u32string_view::npos;
}

} // namespace

std::vector<std::string> wrapText(std::string_view paragraph, size_t columns) {
    std::vector<std::string> lines;
    std::string line;
    size_t lineColumns = 0;
    size_t breakBytes = std::string::npos; // where the line may break last, and whether a blank stands there
    bool breakAtBlank = false;
    char32_t previous = 0;
    while (!paragraph.empty()) {
        const size_t size = text::utf8CharSize(paragraph);
        const char32_t point = text::utf8CodePoint(paragraph);
        const std::string_view piece = paragraph.substr(0, size);
        paragraph.remove_prefix(size);
        if (point == U' ') {
            breakBytes = line.size();
            breakAtBlank = true;
        } else if (mayBreakBetween(previous, point)) {
            breakBytes = line.size();
            breakAtBlank = false;
        }
        const size_t width = text::isWideCharacter(point) ? 2 : 1;
        if (point != U' ' && lineColumns + width > columns && breakBytes != std::string::npos) {
            std::string rest = line.substr(breakBytes + (breakAtBlank ? 1 : 0));
            line.resize(breakBytes);
            lines.emplace_back(text::trimBlanks(line));
            line = std::string(text::trimBlanks(rest));
            lineColumns = text::displayColumns(line);
            breakBytes = std::string::npos;
        }
        line += piece;
        lineColumns += width;
        previous = point;
    }
    line = std::string(text::trimBlanks(line));
    if (!line.empty() || lines.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace cli
