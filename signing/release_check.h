#pragma once
// The check every announced release passes before anything is downloaded: the client runs it before it
// asks the user, the updater again before it asks for the file. A release is accepted only when its
// address, digest and version are in form and the operator's signature (release_signature.h) vouches
// for exactly this application, version, length and digest. A build that carries no public key accepts
// nothing.

#include "signing/release_statement.h"

#include <string>
#include <string_view>

namespace signing {

// A release as announced: by the server's "init" answer, or by the client to the updater.
struct AnnouncedRelease {
    std::string appName;   // the running client's own application name, never the server's
    std::string version;   // the new version
    std::string url;       // where the new executable is
    std::string sha256;    // its SHA-256 as hex
    std::string signature; // the signature text
};

// Why a release is refused; the first failing check, in this order.
enum class Refusal {
    None,
    NoPublicKey,      // this build carries no public key
    BadVersion,       // not digits and dots
    BadAddress,       // not an http or https address
    MissingDigest,    // no SHA-256 announced
    BadDigest,        // not 64 hex digits
    MissingSignature, // no signature announced
    BadSignature,     // not in the signature text's form
    TooLarge,         // the signed length is above kMaxReleaseBytes
    WrongSignature,   // not the key's signature over this application, version, length and digest
};

struct ReleaseCheck {
    Refusal refusal = Refusal::None;
    ReleaseStatement statement; // what the signature vouches for, once accepted

    bool accepted() const { return refusal == Refusal::None; }
};

ReleaseCheck checkRelease(std::string_view publicKeyPem, const AnnouncedRelease& release);

// The cause, in a few words of Chinese for a message box; empty for None.
std::string refusalReason(Refusal refusal);

// An http or https address with something after the scheme, and no blank or control character.
bool isDownloadAddress(std::string_view url);

// The versions compared as numbers in single precision: 1.2 is newer than 1.15, 1.150 is 1.15, and a
// text without a leading number is 0.
bool isNewerVersion(const std::string& newestVersion, const std::string& ownVersion);

} // namespace signing
