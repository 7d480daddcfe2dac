#pragma once
// release-sign: makes the operator's key pair, signs a release and checks a signature. The private key
// stays with the operator, off the server; only the signature file travels with the release.
//
//   release-sign keygen PRIVATE_KEY PUBLIC_KEY
//   release-sign sign FILE --version V --key PRIVATE_KEY [--app NAME] [--output SIGNATURE]
//   release-sign verify FILE --version V --key PUBLIC_KEY [--app NAME] [--signature SIGNATURE]
//
// The statement signed and the signature file's form are those of signing/release_statement.h and
// signing/release_signature.h.

#include "cli/manual_page.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace releasesign {

// The application name signed when --app is not given: the client's.
inline constexpr const char* kDefaultAppName = "Tessary平刷个位大小";

// Runs the tool over its arguments (without the program name); returns the exit status: 0 done (for
// verify: the signature is good), 1 failed (the reason on `err`), 2 bad arguments (what was wrong on
// `err`).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The tables of the program and of its three commands, for the manual page.
cli::ManualPage manualPage();

} // namespace releasesign
