#include "updater/client_replacement.h"

#include "text/digest.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace updater {
namespace fs = std::filesystem;

namespace {

bool syncToDisk(const std::string& path, int openFlags) {
    const int fd = ::open(path.c_str(), openFlags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr size_t kSha256HexDigits = 64;

bool isSha256Hex(const std::string& text) {
    return text.size() == kSha256HexDigits &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}
} // namespace

DownloadCheck checkDownload(const std::string& path, int64_t expectedBytes,
                            const std::string& expectedSha256) {
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    if (error || static_cast<int64_t>(bytes) != expectedBytes) {
        return DownloadCheck::WrongLength;
    }
    // Without a usable digest nothing vouches for the file, so it is never put in place.
    if (!isSha256Hex(expectedSha256) || text::sha256HexOfFile(path) != lowerCase(expectedSha256)) {
        return DownloadCheck::WrongDigest;
    }
    return DownloadCheck::Good;
}

bool makeExecutable(const std::string& path) {
    std::error_code error;
    const fs::perms now = fs::status(path, error).permissions();
    if (error) {
        return false;
    }
    fs::perms execute = fs::perms::owner_exec;
    if ((now & fs::perms::group_read) != fs::perms::none) {
        execute |= fs::perms::group_exec;
    }
    if ((now & fs::perms::others_read) != fs::perms::none) {
        execute |= fs::perms::others_exec;
    }
    fs::permissions(path, execute, fs::perm_options::add, error);
    return !error;
}

bool moveIntoPlace(const std::string& from, const std::string& to) {
    // The new bytes reach the disk before the name points at them, and the new name after.
    if (!syncToDisk(from, O_RDONLY)) {
        return false;
    }
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        return false;
    }
    syncToDisk(fs::path(to).parent_path().string(), O_RDONLY | O_DIRECTORY);
    return true;
}

} // namespace updater
