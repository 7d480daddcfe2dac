/*
 * Opens the release once and keeps the descriptor from which its length, its digest and the served
 * bytes all come. A ReleaseFile exists only after open has succeeded; attachSignature then
 * compares a signature's stated length with that file's and keeps the text, and read hands out
 * pieces at any offset.
 */
#include "server/publish/release_file.h"

#include "signing/release_signature.h"
#include "text/digest.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace server {
base::Result<std::unique_ptr<ReleaseFile>> ReleaseFile::open(const std::string& path,
                                                             const std::string& version) {
    std::unique_ptr<ReleaseFile> release(new ReleaseFile());
    // Cleared so that a zero afterwards marks a path that opened but is no regular file, such as a
    // directory; otherwise the system's own reason is reported.
    errno = 0;
    release->file_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int descriptor = release->file_.get();
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        // Saved before the message is put together, since that work may change errno.
        const int problem = errno;
        return base::fail("无法读取更新文件 " + path + "：" +
                          (problem != 0 ? std::strerror(problem) : "不是普通文件"));
    }
    release->sizeBytes_ = static_cast<uint64_t>(status.st_size);
    // Digest the open file itself, not whatever the path names by now.
    release->sha256_ = text::sha256HexOfDescriptor(descriptor);
    if (release->sha256_.empty()) {
        return base::fail("无法读取更新文件 " + path);
    }
    release->version_ = version;
    release->fileName_ = std::filesystem::path(path).filename().string();
    return release;
}

base::Result<void> ReleaseFile::attachSignature(const std::string& path) {
    constexpr std::streamsize kMaxSignatureFileBytes = 4096;
    std::ifstream in(path, std::ios::binary);
    std::string text(kMaxSignatureFileBytes + 1, '\0');
    in.read(text.data(), kMaxSignatureFileBytes + 1);
    // A file shorter than the buffer ends the read in a failed state, which is normal here. The
    // count tells how much arrived; it is zero when the file did not open, which leaves the text
    // empty.
    text.resize(static_cast<size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const auto signature = signing::parseSignatureText(text);
    if (!signature) {
        return base::fail("签名文件 " + path +
                          (in.bad() || text.empty() ? " 无法读取" : " 不是 release-sign 写的签名"));
    }
    // Catches a signature made for a file of another length before it is announced.
    if (static_cast<uint64_t>(signature->lengthBytes) != sizeBytes_) {
        return base::fail("签名文件 " + path + " 所签的文件长度 " + std::to_string(signature->lengthBytes) +
                          " 与更新文件的长度 " + std::to_string(sizeBytes_) + " 不符");
    }
    signature_ = text;
    return base::ok();
}

int64_t ReleaseFile::read(uint64_t offset, char* buffer, size_t length) const {
    for (;;) {
        // pread leaves the descriptor's own position alone, so several downloads can share it.
        // Only an interrupted call is repeated; a short count goes back to the caller, who asks
        // again from further on.
        const ssize_t count = ::pread(file_.get(), buffer, length, static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

} // namespace server
