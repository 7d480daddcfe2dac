#pragma once
// The web-panel page the client shows beside its plans: the latest draw, the next issue, and today's
// draws with a small trend chart. Self-contained (no scripts, fonts or pictures from elsewhere); its
// links lead to other sites, which the client opens in the browser.

#include "draws/draw_record.h"

#include <string>
#include <vector>

namespace server {

// `todayNewestFirst`: the draws of the latest draw's day, newest first.
std::string panelPage(const draws::DrawPair& pair, const std::vector<draws::DrawRecord>& todayNewestFirst);

} // namespace server
