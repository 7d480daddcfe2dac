#pragma once
// The statistics part of the web panel, as markup: for each position the omission of every digit with
// its chance (the cell shaded by it), its record and its count in the window; the current runs of 大小
// and 单双 with their chances; the χ² tests with Holm's adjustment and the verdict; and a line that says
// how to read a chance among fifty. Narrow enough for the client's panel column.

#include "draws/draw_statistics.h"

#include <string>

namespace server {

std::string statisticsSection(const draws::DrawStatistics& statistics);

// The style of the section, for the page's style sheet.
const char* statisticsStyle();

} // namespace server
