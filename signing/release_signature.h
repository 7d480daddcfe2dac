#pragma once
// Ed25519 signatures over release statements (release_statement.h), with OpenSSL's libcrypto.
//
// Keys are PEM files: the private key in PKCS#8 ("-----BEGIN PRIVATE KEY-----", unencrypted, mode
// 0600), the public key as a SubjectPublicKeyInfo ("-----BEGIN PUBLIC KEY-----"). OpenSSL reads both
// (openssl pkey -in release-private.pem -pubout gives the public one again).
//
// The signature text, one line without blanks, is what the signature file holds (followed by one LF),
// what the server announces in "init" and what the updater is handed:
//
//     ed25519:<length>:<128 lower-case hex digits>
//
// <length> repeats the statement's length (the init answer carries no length of its own) and the hex
// digits are the 64 bytes of the Ed25519 signature over the statement's bytes.

#include "signing/release_statement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace signing {

inline constexpr size_t kSignatureBytes = 64;

struct ReleaseSignature {
    int64_t lengthBytes = 0;
    std::array<unsigned char, kSignatureBytes> bytes{};
};

// The one-line form above.
std::string signatureText(const ReleaseSignature& signature);

// Reads exactly the form above (hex digits in either case, nothing before or after); nothing otherwise.
std::optional<ReleaseSignature> parseSignatureText(std::string_view text);

struct KeyPairPem {
    std::string privatePem;
    std::string publicPem;
};

// A fresh key pair from the system's random source; nothing when libcrypto fails.
std::optional<KeyPairPem> generateKeyPair();

// True when the text is an Ed25519 public key in PEM.
bool isPublicKeyPem(std::string_view publicPem);

// The public key that belongs to a private key, in PEM; nothing when the text is no Ed25519 private key.
std::optional<std::string> publicKeyOf(std::string_view privatePem);

// Signs the statement's bytes; nothing when the key is no Ed25519 private key or a field is out of form.
std::optional<ReleaseSignature> signStatement(std::string_view privatePem, const ReleaseStatement& statement);

// True only when the key is an Ed25519 public key, the statement is in form, the signature's length is
// the statement's and the signature is the key's over the statement's bytes.
bool verifyStatement(std::string_view publicPem, const ReleaseStatement& statement,
                     const ReleaseSignature& signature);

} // namespace signing
