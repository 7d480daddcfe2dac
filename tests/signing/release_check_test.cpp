/*
 * Checks which announced releases checkRelease accepts and which refusal it gives for the rest.
 * The cases start from a properly signed announcement and mostly change a single member, so the
 * expected refusal can be traced to that change. Signatures are made on the spot with the shared
 * test key pair, apart from one by a second key and one that is only well formed. The remaining
 * tests cover the comparison of versions, keys that cannot be used for checking, and the form of
 * download addresses.
 */
#include "signing/release_check.h"
#include "tests/support/release_key.h"

#include <gtest/gtest.h>

namespace signing {
namespace {

using testsupport::signRelease;
using testsupport::testKeyPair;

// signRelease takes no application name, so this has to be the one it signs under; with another
// name even the good release would be refused.
const std::string kApp = testsupport::kSignedAppName;
const std::string kContent(5000, 'n');
const std::string kUrl = "http://127.0.0.1:19200/release/client";

// One announcement and the refusal it must meet; the text in what names the case when it fails.
struct HostileRelease {
    const char* what;
    AnnouncedRelease release;
    Refusal refusal;
};

// A release of kContent announced as `version`, signed as `signedVersion` over `signedContent`.
AnnouncedRelease announced(const std::string& version, const std::string& signedVersion,
                           const std::string& signedContent = kContent) {
    // Two signings are made so that digest and signature can disagree. The digest always belongs
    // to kContent, while the signature covers the signed version and content: announced("1.16",
    // "1.14") has a true digest and a signature for 1.14.
    const auto signedRelease = signRelease(testKeyPair().privatePem, signedContent, signedVersion);
    return {kApp, version, kUrl, signRelease(testKeyPair().privatePem, kContent, version).sha256,
            signedRelease.signature};
}

TEST(ReleaseCheck, AcceptsOnlyTheReleaseTheKeySigned) {
    const ReleaseCheck good = checkRelease(testKeyPair().publicPem, announced("1.16", "1.16"));
    ASSERT_TRUE(good.accepted());
    // The announcement has no member for the length, so the 5000 here has to come out of the
    // signature text.
    EXPECT_EQ(good.statement.lengthBytes, static_cast<int64_t>(kContent.size()));
    EXPECT_EQ(good.statement.version, "1.16");

    // Each call builds a new good announcement, so one case's change cannot leak into the next.
    const auto changed = [](auto change) {
        AnnouncedRelease release = announced("1.16", "1.16");
        change(release);
        return release;
    };
    const auto otherKey = generateKeyPair();
    ASSERT_TRUE(otherKey);
    // The expected refusals also fix an order. A changed version would fail the signature too, yet
    // BadVersion must be reported, so form is checked before the signature. In the same way an
    // unsigned text stating a length over the cap gives TooLarge, not WrongSignature.
    const HostileRelease cases[] = {
        {"version with markup", changed([](auto& r) { r.version = "2.0<img src=/some/path>"; }),
         Refusal::BadVersion},
        {"version with a word", changed([](auto& r) { r.version = "2.0 beta"; }), Refusal::BadVersion},
        {"file address", changed([](auto& r) { r.url = "file:///etc/passwd"; }), Refusal::BadAddress},
        {"an option for an address", changed([](auto& r) { r.url = "-stylesheet=/tmp/x.qss"; }),
         Refusal::BadAddress},
        {"address with a blank", changed([](auto& r) { r.url = "http://host/a b"; }), Refusal::BadAddress},
        {"no digest", changed([](auto& r) { r.sha256.clear(); }), Refusal::MissingDigest},
        {"short digest", changed([](auto& r) { r.sha256.pop_back(); }), Refusal::BadDigest},
        {"no signature", changed([](auto& r) { r.signature.clear(); }), Refusal::MissingSignature},
        {"signature of another form", changed([](auto& r) { r.signature = "rsa:" + r.signature; }),
         Refusal::BadSignature},
        {"longer than the cap",
         changed([](auto& r) { r.signature = testsupport::unsignedSignatureText(kMaxReleaseBytes + 1); }),
         Refusal::TooLarge},
        {"another key's signature", changed([&](auto& r) {
             // Well formed and made over the same content and version, so nothing but the key is
             // different.
             r.signature = signRelease(otherKey->privatePem, kContent, "1.16").signature;
         }),
         Refusal::WrongSignature},
        {"an older release announced as new", announced("1.16", "1.14"), Refusal::WrongSignature},
        {"a signature over other bytes", announced("1.16", "1.16", kContent + "!"), Refusal::WrongSignature},
        {"a digest of other bytes",
         changed([](auto& r) { r.sha256 = signRelease(testKeyPair().privatePem, "other", "1.16").sha256; }),
         Refusal::WrongSignature},
        {"another application", changed([](auto& r) { r.appName = "别的程序"; }), Refusal::WrongSignature},
    };
    for (const HostileRelease& c : cases) {
        EXPECT_EQ(checkRelease(testKeyPair().publicPem, c.release).refusal, c.refusal) << c.what;
        EXPECT_FALSE(refusalReason(c.refusal).empty());
    }
}

struct VersionCase {
    const char* newest;
    const char* own;
    bool newer;
};

TEST(ReleaseCheck, VersionsCompareAsSinglePrecisionNumbersAndAnEqualOneIsNotNewer) {
    // Versions are read as decimal numbers, not as dotted parts, so 1.2 is newer than 1.15 and 1.1
    // is older. Text after a leading number is ignored, text without a number is never newer, and
    // full-width digits count as digits. Floats near 1 lie about 0.0000001 apart, so 1.15000001
    // falls together with 1.15.
    const VersionCase cases[] = {
        {"1.15", "1.15", false},       {"1.2", "1.15", true},      {"", "1.15", false},
        {"beta", "1.15", false},       {"2.0 beta", "1.15", true}, {"1.150", "1.15", false},
        {"1.16", "1.15", true},        {"1.1", "1.15", false},     {"１.１６", "1.15", true},
        {"1.15000001", "1.15", false}, // equal once both are single precision
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(isNewerVersion(c.newest, c.own), c.newer) << c.newest << " vs " << c.own;
    }
}

TEST(ReleaseCheck, ABuildWithoutAKeyAcceptsNothing) {
    // The announcement is the good one, so the key is the only reason to refuse. A private key
    // does not stand in for the public one, even though the public one could be derived from it.
    for (const std::string& key : {std::string(), std::string("not a key"), testKeyPair().privatePem}) {
        EXPECT_EQ(checkRelease(key, announced("1.16", "1.16")).refusal, Refusal::NoPublicKey);
    }
    EXPECT_EQ(refusalReason(Refusal::None), "");
}

TEST(ReleaseCheck, DownloadAddressesAreHttpOrHttps) {
    // The scheme may be in either case, and a port, path and query are allowed.
    for (const char* good : {"http://h/f", "https://h:8443/a/b?c=d", "HTTP://H/F"}) {
        EXPECT_TRUE(isDownloadAddress(good)) << good;
    }
    // Besides other schemes, this refuses an address without a host and one with a blank or
    // control character anywhere, including a leading space and a trailing newline.
    for (const char* bad : {"", "http://", "ftp://h/f", "file:///etc/passwd", "-platform", "http://h/\tf",
                            "http://h/f\n", " http://h/f", "javascript:alert(1)"}) {
        EXPECT_FALSE(isDownloadAddress(bad)) << bad;
    }
}

} // namespace
} // namespace signing
