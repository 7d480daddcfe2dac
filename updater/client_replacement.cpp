#include "updater/client_replacement.h"

#include "signing/release_statement.h"
#include "text/digest.h"

#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace updater {
namespace {

// Execute permission wherever the file can be read; nobody but its owner may write it.
bool makeExecutable(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return false;
    }
    mode_t mode = (info.st_mode & 0755) | S_IRUSR | S_IWUSR | S_IXUSR;
    mode |= (mode & S_IRGRP) ? S_IXGRP : 0;
    mode |= (mode & S_IROTH) ? S_IXOTH : 0;
    return ::fchmod(descriptor, mode) == 0;
}

void syncDirectoryOf(const std::string& path) {
    const int fd =
        ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int openDownload(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

DownloadCheck checkDownload(int descriptor, int64_t expectedBytes, const std::string& expectedSha256) {
    struct stat info {};
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<int64_t>(info.st_size) != expectedBytes) {
        return DownloadCheck::WrongLength;
    }
    // Without a usable digest nothing vouches for the file, so it is never put in place.
    if (!signing::isSha256Hex(expectedSha256) ||
        ::strcasecmp(text::sha256HexOfDescriptor(descriptor).c_str(), expectedSha256.c_str()) != 0) {
        return DownloadCheck::WrongDigest;
    }
    return DownloadCheck::Good;
}

bool namesOpenFile(int descriptor, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(descriptor, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

MoveResult moveIntoPlace(int descriptor, const std::string& from, const std::string& to) {
    if (!namesOpenFile(descriptor, from)) {
        return MoveResult::NotOurs;
    }
    // The new bytes reach the disk before the name points at them, and the new name after.
    if (!makeExecutable(descriptor) || ::fsync(descriptor) != 0) {
        return MoveResult::Refused;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return MoveResult::Refused;
    }
    if (!namesOpenFile(descriptor, to)) {
        // Swapped in between the check and the rename: whatever came in its place is not started later.
        ::unlink(to.c_str());
        return MoveResult::NotOurs;
    }
    syncDirectoryOf(to);
    return MoveResult::Moved;
}

} // namespace updater
