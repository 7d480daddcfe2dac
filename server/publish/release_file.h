#pragma once
// The new client executable that "init" announces. The file is opened once at start; its length and
// SHA-256 are taken from that open file, and it is served from it, so what is announced is what is sent.

#include "text/files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace server {

class ReleaseFile {
public:
    static std::unique_ptr<ReleaseFile> open(const std::string& path, const std::string& version,
                                             std::string& error);
    const std::string& version() const { return version_; }
    const std::string& fileName() const { return fileName_; }
    const std::string& sha256() const { return sha256_; }
    // The operator's signature text, announced with the release; empty for an unsigned release.
    const std::string& signature() const { return signature_; }
    uint64_t sizeBytes() const { return sizeBytes_; }

    // Reads the signature file made by release-sign (one line). False, with the reason, when it cannot be
    // read, is no signature text, or speaks of another length than this file's. The server only passes
    // the signature on; the private key that made it never comes near the server.
    bool attachSignature(const std::string& path, std::string& error);

    // Reads up to `length` bytes at `offset`; the number read, 0 at the end, -1 on failure.
    int64_t read(uint64_t offset, char* buffer, size_t length) const;

private:
    ReleaseFile() = default;

    text::FileDescriptor file_;
    std::string version_;
    std::string fileName_;
    std::string sha256_;
    std::string signature_;
    uint64_t sizeBytes_ = 0;
};

// What a Range header asks of a file of `sizeBytes` bytes.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    uint64_t first = 0; // Part: first and last byte, inclusive
    uint64_t last = 0;
};

// Reads "bytes=N-", "bytes=N-M" and "bytes=-SUFFIX". No header, several ranges or a header of another
// form give the whole file (a server may ignore Range); a range that starts at or beyond the end is
// unsatisfiable; a last byte beyond the end is the end.
ByteRange parseByteRange(std::string_view header, uint64_t sizeBytes);

} // namespace server
