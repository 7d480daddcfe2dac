/*
 * Wraps the POSIX read and write calls in loops, because one call may move fewer bytes than asked
 * or be interrupted by a signal before moving any.
 */
#include "text/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace text {

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure, since retrying it could loop forever.
        if (written <= 0) {
            return false;
        }
        // After 4 of 10 bytes are written, the next round sends the other 6.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::string content;
    struct stat info {};
    // The size only saves regrowth; the loop below reads to the end of the file whatever fstat
    // said.
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        content.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace text
