// Public keys as the client and the updater read the one they carry: any text reads without harm, and
// a text that verifies a signature is a public key.
#include "signing/release_signature.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

const signing::ReleaseStatement kRelease{"Tessary平刷个位大小", "1.16", 812344, std::string(64, 'a')};

struct Signed {
    signing::KeyPairPem pair;
    signing::ReleaseSignature signature;
};

const Signed& signedRelease() {
    static const Signed made = [] {
        const auto pair = *signing::generateKeyPair();
        return Signed{pair, *signing::signStatement(pair.privatePem, kRelease)};
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view pem(reinterpret_cast<const char*>(data), size);
    const Signed& made = signedRelease();
    const bool verifies = signing::verifyStatement(pem, kRelease, made.signature);
    if (verifies && !signing::isPublicKeyPem(pem)) {
        __builtin_trap();
    }
    (void)signing::publicKeyOf(pem);
    (void)signing::signStatement(pem, kRelease);
    return 0;
}
