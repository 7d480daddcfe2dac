#pragma once
// The few POSIX file steps the programs share: one owner for an open file descriptor, writing every
// byte of a block, and reading a whole file.

#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace text {

// An open file descriptor with one owner: closed when its holder goes or is given another.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.descriptor_, -1));
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }

    // Closes the one held and holds `descriptor` (-1: none).
    void reset(int descriptor = -1) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = descriptor;
    }

private:
    int descriptor_ = -1;
};

// Writes every byte, going on after an interrupted write; false on an error or a write that makes no
// progress.
bool writeAll(int descriptor, std::string_view bytes);

// The whole content of a file (an empty file gives ""); nothing when it cannot be opened or read, a
// folder included.
std::optional<std::string> readWholeFile(const std::string& path);

} // namespace text
