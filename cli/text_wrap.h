#pragma once
// Paragraphs broken into lines for a terminal of a given width, Chinese and Latin text alike: a line
// breaks at a blank, or between two characters where one of them is Chinese (never before closing
// punctuation such as ，。）, never after opening punctuation such as （). A word longer than the width
// stands alone on its line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The paragraph in lines of at most `columns` display columns (text/utf8.h displayColumns).
std::vector<std::string> wrapText(std::string_view paragraph, size_t columns);

} // namespace cli
