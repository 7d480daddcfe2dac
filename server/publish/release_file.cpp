/*
 * Holds one regular file open and serves byte ranges of it. open() takes the length and digest
 * from the descriptor that read() later uses, so replacing the path with another file does not
 * change what is sent. attachSignature() compares against that length and so comes after open().
 * parseByteRange() stands apart from the object: it turns a Range header and a size into inclusive
 * byte positions.
 */
#include "server/publish/release_file.h"

#include "server/whole_number.h"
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
namespace {

// The upper bound is INT64_MAX, so a number that passes also fits the signed off_t and int64_t
// used for offsets.
std::optional<uint64_t> readByteNumber(std::string_view text) {
    const auto value = readWholeNumber(text, 0, INT64_MAX);
    return value ? std::optional<uint64_t>(static_cast<uint64_t>(*value)) : std::nullopt;
}

} // namespace

std::unique_ptr<ReleaseFile> ReleaseFile::open(const std::string& path, const std::string& version,
                                               std::string& error) {
    std::unique_ptr<ReleaseFile> release(new ReleaseFile());
    // A directory can be opened and examined without an error; errno then stays 0, which selects
    // the "not a regular file" message below.
    errno = 0;
    release->file_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const int descriptor = release->file_.get();
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int problem = errno;
        error = "无法读取更新文件 " + path + "：" + (problem != 0 ? std::strerror(problem) : "不是普通文件");
        return nullptr;
    }
    release->sizeBytes_ = static_cast<uint64_t>(status.st_size);
    // Digest the open file itself, not whatever the path names by now.
    release->sha256_ = text::sha256HexOfDescriptor(descriptor);
    if (release->sha256_.empty()) {
        error = "无法读取更新文件 " + path;
        return nullptr;
    }
    release->version_ = version;
    release->fileName_ = std::filesystem::path(path).filename().string();
    return release;
}

bool ReleaseFile::attachSignature(const std::string& path, std::string& error) {
    constexpr std::streamsize kMaxSignatureFileBytes = 4096;
    std::ifstream in(path, std::ios::binary);
    std::string text(kMaxSignatureFileBytes + 1, '\0');
    in.read(text.data(), kMaxSignatureFileBytes + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    // Line endings are stripped before parsing, and the stripped text is what signature() returns.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const auto signature = signing::parseSignatureText(text);
    if (!signature) {
        error = "签名文件 " + path + (in.bad() || text.empty() ? " 无法读取" : " 不是 release-sign 写的签名");
        return false;
    }
    if (static_cast<uint64_t>(signature->lengthBytes) != sizeBytes_) {
        error = "签名文件 " + path + " 所签的文件长度 " + std::to_string(signature->lengthBytes) +
                " 与更新文件的长度 " + std::to_string(sizeBytes_) + " 不符";
        return false;
    }
    signature_ = text;
    return true;
}

// pread takes its own offset and leaves the descriptor's position alone, so calls do not disturb
// one another. An interrupted call is repeated; a count shorter than `length` is passed on to the
// caller.
int64_t ReleaseFile::read(uint64_t offset, char* buffer, size_t length) const {
    for (;;) {
        const ssize_t count = ::pread(file_.get(), buffer, length, static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

ByteRange parseByteRange(std::string_view header, uint64_t sizeBytes) {
    ByteRange whole;
    constexpr std::string_view kUnit = "bytes=";
    if (!header.starts_with(kUnit)) {
        return whole;
    }
    const std::string_view rangeText = header.substr(kUnit.size());
    const size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos || rangeText.find(',') != std::string_view::npos) {
        return whole;
    }
    const auto first = readByteNumber(rangeText.substr(0, dash));
    const std::string_view lastText = rangeText.substr(dash + 1);
    const auto last = readByteNumber(lastText);
    ByteRange range;
    range.kind = ByteRange::Kind::Part;
    if (!first) {
        // A suffix: the last N bytes.
        if (dash != 0 || !last) {
            return whole;
        }
        // Of 1000 bytes, "bytes=-300" gives 700 to 999 and "bytes=-5000" gives 0 to 999. A suffix
        // of zero bytes, or an empty file, has no last byte to name.
        if (*last == 0 || sizeBytes == 0) {
            return ByteRange{ByteRange::Kind::Unsatisfiable};
        }
        range.first = *last >= sizeBytes ? 0 : sizeBytes - *last;
        range.last = sizeBytes - 1;
        return range;
    }
    // An open end ("500-") passes; an unreadable or reversed one ("5-2") makes the header count as
    // absent.
    if (!lastText.empty() && (!last || *last < *first)) {
        return whole;
    }
    // This also catches every start in an empty file, so the subtraction below cannot wrap around.
    // Of 1000 bytes, "900-5000" becomes 900 to 999.
    if (*first >= sizeBytes) {
        return ByteRange{ByteRange::Kind::Unsatisfiable};
    }
    range.first = *first;
    range.last = lastText.empty() || *last >= sizeBytes ? sizeBytes - 1 : *last;
    return range;
}

} // namespace server
