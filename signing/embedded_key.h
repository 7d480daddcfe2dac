#pragma once
// The release-signing public key this build carries, in PEM: embedded at build time from the file that
// the CMake option SSC_RELEASE_PUBLIC_KEY names, or from the throw-away pair a test build makes in its
// build tree (SSC_TEST_RELEASE_KEY). Empty in a build without either: such a build refuses every update.

#include <string_view>

namespace signing {

std::string_view embeddedPublicKeyPem();

} // namespace signing
