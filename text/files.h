#pragma once
// The few POSIX file steps the programs share: one owner for an open file descriptor, writing every
// byte of a block, and reading a whole file, with or without a limit.

#include "base/result.h"

#include <cstddef>
#include <cstdint>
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

// The whole content of an open file or stream, read piece by piece, never mapped, and never more than
// `mostBytes`: a stream without end (/dev/zero, a pipe) costs at most that, and more is a failure
// ("文件超过 256 MiB"). `sizeWhenOpened`, a regular file's size when it was opened, makes a file that
// shrank while it was read a failure too ("读取时文件变短了…") rather than a text cut short; a file that
// grows is read up to the limit. A read that fails gives "无法读取：" and the system's reason.
base::Result<std::string> readBounded(int descriptor, size_t mostBytes,
                                      std::optional<uint64_t> sizeWhenOpened = std::nullopt);

// The file at `path` opened and read by readBounded, a regular file held to its size when opened.
base::Result<std::string> readBoundedFile(const std::string& path, size_t mostBytes);

// A regular file's size, for readBounded; nothing for anything else (a pipe, a device, a folder).
std::optional<uint64_t> regularFileSize(int descriptor);

// "256 MiB" for whole MiB and beyond, "4096 字节" below.
std::string sizeText(size_t bytes);

} // namespace text
