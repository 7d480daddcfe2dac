#pragma once
// The version of this build (SSC_VERSION, the packages' version), which every program's --version and
// manual page give.

#include <string_view>

namespace cli {

std::string_view programVersion();

} // namespace cli
