#pragma once
// The new client executable that "init" announces. The file is opened once at start; its length and
// SHA-256 are taken from that open file, and it is served from it, so what is announced is what is sent.

#include "base/result.h"
#include "text/files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace server {

class ReleaseFile {
public:
    static base::Result<std::unique_ptr<ReleaseFile>> open(const std::string& path,
                                                           const std::string& version);
    const std::string& version() const { return version_; }
    const std::string& fileName() const { return fileName_; }
    const std::string& sha256() const { return sha256_; }
    // The operator's signature text, announced with the release; empty for an unsigned release.
    const std::string& signature() const { return signature_; }
    uint64_t sizeBytes() const { return sizeBytes_; }

    // Reads the signature file made by release-sign (one line). Fails when it cannot be read, is no
    // signature text, or speaks of another length than this file's. The server only passes the
    // signature on; the private key that made it never comes near the server.
    base::Result<void> attachSignature(const std::string& path);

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

} // namespace server
