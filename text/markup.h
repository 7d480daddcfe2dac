#pragma once
// Texts placed into HTML or XML (the server's panel page, plan-backtest's plot): the characters markup
// would read as its own written as entities, so a draw or a plan name stays text.

#include <string>
#include <string_view>

namespace text {

// & < > " as &amp; &lt; &gt; &quot;, for element text and double-quoted attributes alike.
std::string escapeMarkup(std::string_view text);

} // namespace text
