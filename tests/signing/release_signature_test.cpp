#include "signing/release_signature.h"
#include "tests/support/release_key.h"

#include <gtest/gtest.h>

namespace signing {
namespace {

using testsupport::testKeyPair;

const ReleaseStatement kRelease{"Tessary平刷个位大小", "1.16", 812344, std::string(64, 'a')};

TEST(ReleaseSignature, TheKeysSignatureVerifiesAndNothingElseDoes) {
    const auto signature = signStatement(testKeyPair().privatePem, kRelease);
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->lengthBytes, kRelease.lengthBytes);
    EXPECT_TRUE(verifyStatement(testKeyPair().publicPem, kRelease, *signature));

    // Another application, version, length or digest: the signature vouches for none of them.
    const auto changed = [](auto change) {
        ReleaseStatement statement = kRelease;
        change(statement);
        return statement;
    };
    for (const ReleaseStatement& other :
         {changed([](auto& s) { s.appName = "别的程序"; }), changed([](auto& s) { s.version = "1.14"; }),
          changed([](auto& s) { s.lengthBytes += 1; }), changed([](auto& s) { s.sha256Hex[63] = 'b'; })}) {
        EXPECT_FALSE(verifyStatement(testKeyPair().publicPem, other, *signature)) << *statementText(other);
    }
    ReleaseSignature flipped = *signature;
    flipped.bytes[10] ^= 0x01;
    EXPECT_FALSE(verifyStatement(testKeyPair().publicPem, kRelease, flipped));

    const auto otherKey = generateKeyPair();
    ASSERT_TRUE(otherKey);
    EXPECT_FALSE(verifyStatement(otherKey->publicPem, kRelease, *signature));
}

TEST(ReleaseSignature, KeysAreEd25519PemOfTheRightHalf) {
    const KeyPairPem& pair = testKeyPair();
    EXPECT_TRUE(pair.privatePem.starts_with("-----BEGIN PRIVATE KEY-----"));
    EXPECT_TRUE(pair.publicPem.starts_with("-----BEGIN PUBLIC KEY-----"));
    EXPECT_EQ(publicKeyOf(pair.privatePem), pair.publicPem);
    EXPECT_TRUE(isPublicKeyPem(pair.publicPem));

    // A private key is no public key, and neither half nor any other text signs or verifies in the
    // other's place.
    const auto signature = signStatement(pair.privatePem, kRelease);
    ASSERT_TRUE(signature);
    for (const std::string& notPublic : {pair.privatePem, std::string(), std::string("garbage"),
                                         pair.publicPem.substr(0, pair.publicPem.size() / 2)}) {
        EXPECT_FALSE(isPublicKeyPem(notPublic));
        EXPECT_FALSE(verifyStatement(notPublic, kRelease, *signature));
    }
    EXPECT_FALSE(signStatement(pair.publicPem, kRelease));
    EXPECT_FALSE(publicKeyOf(pair.publicPem));
}

TEST(ReleaseSignature, TheTextIsOneLineThatReadsBack) {
    const auto signature = signStatement(testKeyPair().privatePem, kRelease);
    ASSERT_TRUE(signature);
    const std::string text = signatureText(*signature);
    ASSERT_EQ(text.size(), std::string("ed25519:812344:").size() + 128);
    EXPECT_TRUE(text.starts_with("ed25519:812344:"));
    const auto read = parseSignatureText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lengthBytes, 812344);
    EXPECT_EQ(read->bytes, signature->bytes);

    const std::string hex = text.substr(text.rfind(':') + 1);
    const std::string refused[] = {
        "",
        text + "\n",
        " " + text,
        "ED25519:812344:" + hex,
        "ed25519::" + hex,
        "ed25519:0812344:" + hex,
        "ed25519:-812344:" + hex,
        "ed25519:+812344:" + hex,
        "ed25519:0:" + hex,
        "ed25519:1234567890123:" + hex,
        "ed25519:812344:" + hex.substr(1),
        "ed25519:812344:" + hex + "00",
        "ed25519:812344:" + std::string(128, 'g'),
        "ed25519:812344",
    };
    for (const std::string& bad : refused) {
        EXPECT_FALSE(parseSignatureText(bad)) << bad;
    }
}

} // namespace
} // namespace signing
