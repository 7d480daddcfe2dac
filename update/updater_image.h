#pragma once
// The updater program that the client carries: generated at build time from the built updater, written
// next to the client at hand-over and deleted again at the client's next start.

#include <span>
#include <string>

namespace update {

// The updater's file name in the client's directory.
inline constexpr const char* kUpdaterFileName = "更新器";

// The run directory joined with kUpdaterFileName.
std::string updaterPathIn(const std::string& runDir);

// The complete executable image of the updater.
std::span<const unsigned char> updaterImage();

// Creates the file (it must not exist yet), writes the image byte for byte and lets its owner run it.
// False when any step fails; a file it created is then removed again, a file that was there is left.
bool writeUpdaterImage(const std::string& path);

} // namespace update
