#include "signing/release_statement.h"

#include <gtest/gtest.h>

namespace signing {
namespace {

const std::string kDigest = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

ReleaseStatement release() {
    return {"Tessary平刷个位大小", "1.16", 812344, kDigest};
}

TEST(ReleaseStatement, HasExactlyTheDocumentedBytes) {
    const std::string expected = "ssc-release-statement-v1\n"
                                 "app=Tessary平刷个位大小\n"
                                 "version=1.16\n"
                                 "length=812344\n"
                                 "sha256=" +
                                 kDigest + "\n";
    EXPECT_EQ(statementText(release()), expected);
    // An upper-case digest is written in lower case: the same release, the same bytes.
    ReleaseStatement upper = release();
    upper.sha256Hex = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
    EXPECT_EQ(statementText(upper), expected);
    EXPECT_EQ(parseStatement(expected)->lengthBytes, 812344);
}

TEST(ReleaseStatement, VersionsAreDigitsAndDots) {
    for (const char* good : {"1.16", "2", "10.0.3", "0.1"}) {
        EXPECT_TRUE(isVersionText(good)) << good;
    }
    for (const char* bad : {"", ".1", "1.", "1..2", "v1", "1.2 beta", "2.0<img src=/etc/passwd>", "１.１６",
                            "-1", "1,2", "1.2\n", "123456789012345678901234567890123"}) {
        EXPECT_FALSE(isVersionText(bad)) << bad;
    }
}

TEST(ReleaseStatement, FieldsOutOfFormMakeNoStatement) {
    const auto with = [](auto change) {
        ReleaseStatement statement = release();
        change(statement);
        return statement;
    };
    const ReleaseStatement refused[] = {
        with([](auto& s) { s.appName = ""; }),
        with([](auto& s) { s.appName = "two\nlines"; }),
        with([](auto& s) { s.appName = std::string(201, 'a'); }),
        with([](auto& s) { s.version = "1.16\nlength=1"; }),
        with([](auto& s) { s.lengthBytes = 0; }),
        with([](auto& s) { s.lengthBytes = kMaxReleaseBytes + 1; }),
        with([](auto& s) { s.sha256Hex = kDigest.substr(1); }),
        with([](auto& s) { s.sha256Hex = std::string(64, 'g'); }),
    };
    for (const ReleaseStatement& statement : refused) {
        EXPECT_FALSE(statementText(statement)) << statement.appName << " " << statement.version;
    }
    EXPECT_TRUE(statementText(with([](auto& s) { s.lengthBytes = kMaxReleaseBytes; })));
}

TEST(ReleaseStatement, ReadsOnlyWhatItWrites) {
    const std::string text = *statementText(release());
    const auto read = parseStatement(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(statementText(*read), text);

    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string refused[] = {
        "",
        text.substr(0, text.size() - 1),             // the last line end missing
        text + "\n",                                 // something after it
        replaced("\n", "\r\n"),                      // CR LF
        replaced("length=812344", "length=0812344"), // a leading zero
        replaced("length=812344", "length=+812344"),
        replaced("version=1.16", "version = 1.16"),
        replaced("app=", "name="),
        replaced(kDigest, "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff"),
        replaced("-v1", "-v2"),
    };
    for (const std::string& bad : refused) {
        EXPECT_FALSE(parseStatement(bad)) << bad;
    }
}

} // namespace
} // namespace signing
