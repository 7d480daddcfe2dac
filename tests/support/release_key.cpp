/*
 * Makes and reads signing keys for tests and signs release content with them. signRelease hashes
 * the content, signs the statement built from it and returns the hash together with the signature
 * text. Failures to make a key or to sign throw, so a test does not go on with an empty result.
 */
#include "tests/support/release_key.h"

#include "tests/support/temp_dir.h"
#include "text/digest.h"

#include <filesystem>
#include <stdexcept>

namespace testsupport {

const signing::KeyPairPem& testKeyPair() {
    // The static is initialised on the first call only; if that throws, the next call tries again.
    static const signing::KeyPairPem pair = [] {
        const auto made = signing::generateKeyPair();
        if (!made) {
            throw std::runtime_error("libcrypto made no key pair");
        }
        return *made;
    }();
    return pair;
}

std::string builtInPrivateKeyPem() {
    const std::string path = SSC_TEST_RELEASE_PRIVATE_KEY;
    return path.empty() || !std::filesystem::exists(path) ? std::string() : readFile(path);
}

SignedRelease signRelease(std::string_view privatePem, std::string_view content, const std::string& version,
                          const std::string& appName) {
    // Size and hash both come from the same content, so the statement describes exactly these
    // bytes.
    const signing::ReleaseStatement statement{appName, version, static_cast<int64_t>(content.size()),
                                              text::sha256Hex(content)};
    const auto signature = signing::signStatement(privatePem, statement);
    if (!signature) {
        throw std::runtime_error("the release could not be signed");
    }
    return {statement.sha256Hex, signing::signatureText(*signature)};
}

std::string unsignedSignatureText(int64_t lengthBytes) {
    return signing::signatureText({lengthBytes, {}});
}

} // namespace testsupport
