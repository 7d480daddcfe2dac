#pragma once
// Starting another program and leaving it running when this one ends: with an argument list, never
// through a shell.

#include <string>
#include <vector>

namespace ui {

// False when the program could not be started.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments);

} // namespace ui
