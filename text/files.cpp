#include "text/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace text {
namespace {

constexpr size_t kPieceBytes = size_t{1} << 20;

base::Failure readFailure(int errorNumber) {
    return base::fail(std::string("无法读取：") + std::strerror(errorNumber));
}

// Room for `wanted` more bytes after `held`, the capacity doubling and never beyond the limit and the
// byte that tells a text over it: a stream without end takes at most the limit, once.
void makeRoom(std::string& text, size_t held, size_t wanted, size_t mostBytes) {
    if (text.capacity() >= held + wanted) {
        return;
    }
    const size_t doubled = std::max(held + wanted, 2 * text.capacity());
    text.reserve(doubled >= mostBytes ? mostBytes + 1 : doubled);
}

} // namespace

std::string sizeText(size_t bytes) {
    constexpr unsigned kMiBShift = 20;
    return bytes >= (size_t{1} << kMiBShift) ? std::to_string(bytes >> kMiBShift) + " MiB"
                                             : std::to_string(bytes) + " 字节";
}

std::optional<uint64_t> regularFileSize(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(info.st_size);
}

base::Result<std::string> readBounded(int descriptor, size_t mostBytes,
                                      std::optional<uint64_t> sizeWhenOpened) {
    const base::Failure tooLarge = base::fail("文件超过 " + sizeText(mostBytes));
    if (sizeWhenOpened && *sizeWhenOpened > mostBytes) {
        return tooLarge;
    }
    std::string text;
    // A regular file fits at once, with the byte that finds its end; a stream grows as it comes.
    text.reserve(sizeWhenOpened ? static_cast<size_t>(*sizeWhenOpened) + 1
                                : std::min(kPieceBytes, mostBytes + 1));
    for (;;) {
        const size_t held = text.size();
        size_t wanted = std::min(kPieceBytes, mostBytes + 1 - held);
        wanted = text.capacity() > held ? std::min(wanted, text.capacity() - held) : wanted;
        makeRoom(text, held, wanted, mostBytes);
        text.resize(held + wanted);
        const ssize_t count = ::read(descriptor, text.data() + held, wanted);
        text.resize(held + static_cast<size_t>(std::max<ssize_t>(count, 0)));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return readFailure(errno);
        }
        if (text.size() > mostBytes) {
            return tooLarge;
        }
        if (count == 0) {
            break;
        }
    }
    if (sizeWhenOpened) {
        const std::optional<uint64_t> sizeNow = regularFileSize(descriptor);
        if (sizeNow && *sizeNow < *sizeWhenOpened) {
            return base::fail("读取时文件变短了：打开时 " + std::to_string(*sizeWhenOpened) +
                              " 字节，读完时 " + std::to_string(*sizeNow) + " 字节");
        }
    }
    return text;
}

base::Result<std::string> readBoundedFile(const std::string& path, size_t mostBytes) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return readFailure(errno);
    }
    return readBounded(file.get(), mostBytes, regularFileSize(file.get()));
}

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
