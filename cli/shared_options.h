#pragma once
// The options several programs share, each with one reader and one text.

#include "cli/command_line.h"

#include <string>

namespace cli {

// --deploy FILE: the operator's settings, where net::programDeployPath finds them unless given.
Option deployOption(std::string& path, std::string_view readFor = {});

} // namespace cli
