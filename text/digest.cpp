/*
 * Computes MD5 and SHA-256 digests as lower-case hex, from bytes in memory, a file's path or an
 * open descriptor. Each source passes its data through an update callback to digestHex, which owns
 * the OpenSSL context. Any failure gives an empty string, so a caller must check for that before
 * comparing digests.
 */
#include "text/digest.h"

#include "text/files.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/types.h>
#include <unistd.h>

namespace text {
namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string toHex(const unsigned char* bytes, unsigned length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(size_t{length} * 2, '0');
    for (unsigned i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 becomes a7.
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return hex;
}

// Feeds `feed` into a digest of the given kind; feed returns false when its input failed.
template <typename Feed>
std::string digestHex(const EVP_MD* kind, Feed feed) {
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), kind, nullptr) != 1) {
        return {};
    }
    if (!feed([&](const void* data, size_t size) {
            return EVP_DigestUpdate(context.get(), data, size) == 1;
        })) {
        return {};
    }
    // Large enough for any digest OpenSSL offers; length then tells how much is used, 32 bytes for
    // SHA-256.
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), result, &length) != 1) {
        return {};
    }
    return toHex(result, length);
}

std::string bytesDigest(const EVP_MD* kind, std::string_view bytes) {
    return digestHex(kind, [&](auto update) { return update(bytes.data(), bytes.size()); });
}

} // namespace

std::string md5Hex(std::string_view bytes) {
    return bytesDigest(EVP_md5(), bytes);
}

std::string sha256Hex(std::string_view bytes) {
    return bytesDigest(EVP_sha256(), bytes);
}

std::string sha256HexOfFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return file.isOpen() ? sha256HexOfDescriptor(file.get()) : std::string();
}

std::string sha256HexOfDescriptor(int descriptor) {
    return digestHex(EVP_sha256(), [&](auto update) {
        char buffer[1 << 16];
        off_t offset = 0;
        while (true) {
            // pread takes its own offset, so the hash starts at the first byte and leaves the
            // descriptor's position alone.
            const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, offset);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                // Zero is the end of the file, and an empty file still gets a digest; a read error
                // makes the result empty.
                return got == 0;
            }
            if (!update(buffer, static_cast<size_t>(got))) {
                return false;
            }
            offset += got;
        }
    });
}

} // namespace text
