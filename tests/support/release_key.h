#pragma once
// Signed releases for tests: a key pair made for the test run (for code that takes its key as an
// argument) and the private half of the throw-away key this build carries (for the real programs, which
// carry its public half; a build with the operator's key or none has no private half here).

#include "signing/release_signature.h"

#include <string>
#include <string_view>

namespace testsupport {

// The client's application name, as releases are signed for it.
inline constexpr const char* kSignedAppName = "Tessary平刷个位大小";

// Made once per test process.
const signing::KeyPairPem& testKeyPair();

// The private key whose public half the built client and updater carry; empty when this build does not
// carry a throw-away key (tests that need it skip then).
std::string builtInPrivateKeyPem();

// What "init" announces for a release besides its version and address.
struct SignedRelease {
    std::string sha256;
    std::string signature; // the signature text
};

// Signs `content` as `version` of `appName` with the private key.
SignedRelease signRelease(std::string_view privatePem, std::string_view content, const std::string& version,
                          const std::string& appName = kSignedAppName);

// A signature text made by hand, for releases no key may sign (too long, say): its bytes are zeros.
std::string unsignedSignatureText(int64_t lengthBytes);

} // namespace testsupport
