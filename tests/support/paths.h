#pragma once
// Where tests find the project's sources (fixtures) and its built programs.

#include <string>

namespace testsupport {

inline std::string sourcePath(const std::string& relative) {
    return std::string(SSC_SOURCE_DIR) + "/" + relative;
}
inline std::string programPath(const std::string& name) {
    return std::string(SSC_BIN_DIR) + "/" + name;
}

} // namespace testsupport
