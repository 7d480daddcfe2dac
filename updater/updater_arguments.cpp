/*
 * Splits the client's command line into named fields, refuses a file name that could leave the
 * directory, and builds from the accepted name the paths of the client's executable and of its
 * download.
 */
#include "updater/updater_arguments.h"

#include "text/digest.h"
#include "text/encoding.h"

#include <filesystem>
#include <system_error>

namespace updater {
namespace {

constexpr size_t kRequiredArguments = 5;

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

std::optional<UpdaterArguments> parseArguments(const std::vector<std::string>& arguments) {
    // The count is tested first, so arguments[4] is read only when it exists.
    if (arguments.size() < kRequiredArguments || !isPlainFileName(arguments[4])) {
        return std::nullopt;
    }
    // Filled by position in the struct's field order; with six arguments the digest is set and the
    // signature stays empty.
    UpdaterArguments parsed{arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], {}, {}};
    if (arguments.size() > kRequiredArguments) {
        parsed.expectedSha256 = arguments[kRequiredArguments];
    }
    if (arguments.size() > kRequiredArguments + 1) {
        parsed.signature = arguments[kRequiredArguments + 1];
    }
    return parsed;
}

UpdaterPaths updaterPaths(const std::string& runDir, const std::string& exeFileName) {
    // Depends on the file name alone, so the next run computes the same path for a leftover
    // download.
    const std::string tempName = text::md5Hex(text::utf8ToGbk(exeFileName));
    return {runDir, runDir + "/" + exeFileName, runDir + "/" + tempName};
}

std::string ownDirectory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path(error).string();
    }
    return self.parent_path().string();
}

} // namespace updater
