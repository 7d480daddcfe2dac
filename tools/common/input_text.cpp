/*
 * Loads a whole input either as a read-only memory mapping or as a copy in memory. read prefers
 * the mapping for a regular file with content and falls back to readStream for standard input,
 * pipes, empty files or a failed mapping.
 */
#include "tools/common/input_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {
namespace {

constexpr size_t kReadChunkBytes = 1 << 16;

std::string failure(const char* what, const std::string& name, int errorNumber) {
    return std::string(what) + " " + name + ": " + std::strerror(errorNumber);
}

} // namespace

InputText::~InputText() {
    // The length must be the one that was mapped, so both fields are set together in read.
    if (mapped_) {
        munmap(const_cast<char*>(mapped_), mappedBytes_);
    }
}

bool InputText::read(const std::string& path, std::string& error) {
    if (path.empty() || path == "-") {
        return readStream(STDIN_FILENO, "standard input", error);
    }
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = failure("cannot open", path, errno);
        return false;
    }
    struct stat status {};
    bool read = false;
    // A zero size goes to readStream, because mmap refuses an empty length.
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        void* mapping =
            mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (mapping != MAP_FAILED) {
            mapped_ = static_cast<const char*>(mapping);
            mappedBytes_ = static_cast<size_t>(status.st_size);
            read = true;
        }
    }
    if (!read) {
        read = readStream(descriptor, path, error);
    }
    // A mapping stays valid after its descriptor is closed.
    close(descriptor);
    return read;
}

bool InputText::readStream(int descriptor, const std::string& name, std::string& error) {
    for (;;) {
        const size_t held = copy_.size();
        // Grows the copy by a full chunk so the call can write straight into it, then cuts it back
        // to what arrived: holding 100 bytes and getting 20 leaves 120.
        copy_.resize(held + kReadChunkBytes);
        const ssize_t got = ::read(descriptor, copy_.data() + held, kReadChunkBytes);
        copy_.resize(held + static_cast<size_t>(got > 0 ? got : 0));
        if (got == 0) {
            return true;
        }
        // An interrupted read added nothing, so the loop simply tries again.
        if (got < 0 && errno != EINTR) {
            error = failure("cannot read", name, errno);
            return false;
        }
    }
}

} // namespace tools
