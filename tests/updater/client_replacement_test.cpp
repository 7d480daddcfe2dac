/*
 * Tests the step between a finished download and its use: openDownload gives a descriptor or -1,
 * and checkDownload holds the bytes behind it against an announced length and SHA-256 digest, with
 * real files in a temporary folder.
 */
#include "tests/support/temp_dir.h"
#include "text/digest.h"
#include "text/files.h"
#include "updater/client_replacement.h"

#include <QString>
#include <filesystem>
#include <gtest/gtest.h>

namespace updater {
namespace {

struct DigestCase {
    const char* what;
    std::string digest;
    DownloadCheck expected;
};

TEST(CheckDownload, OnlyTheAnnouncedLengthAndDigestPass) {
    testsupport::TempDir temp;
    const std::string content = "the new client";
    const std::string path = temp.file("download");
    testsupport::writeFile(path, content);
    const std::string right = text::sha256Hex(content);
    const std::string upper = QString::fromStdString(right).toUpper().toStdString();

    // The near misses fail in different ways: dropping the first digit leaves 63, while the 64 g's
    // have the right length but are not hex digits.
    const DigestCase cases[] = {
        {"right", right, DownloadCheck::Good},
        {"upper case", upper, DownloadCheck::Good},
        {"empty", "", DownloadCheck::WrongDigest},
        {"another file's", text::sha256Hex("other"), DownloadCheck::WrongDigest},
        {"one digit short", right.substr(1), DownloadCheck::WrongDigest},
        {"not hex", std::string(64, 'g'), DownloadCheck::WrongDigest},
        {"trailing blank", right + " ", DownloadCheck::WrongDigest},
    };
    // One descriptor serves every check below, so each check has to read the file from its start,
    // wherever the one before stopped.
    const text::FileDescriptor download(openDownload(path));
    for (const DigestCase& c : cases) {
        EXPECT_EQ(checkDownload(download.get(), static_cast<int64_t>(content.size()), c.digest), c.expected)
            << c.what;
    }
    // The file has 14 bytes and 15 are announced; the digest is right, so the length alone
    // decides.
    EXPECT_EQ(checkDownload(download.get(), static_cast<int64_t>(content.size()) + 1, right),
              DownloadCheck::WrongLength);
    EXPECT_EQ(openDownload(temp.file("missing")), -1);
    // A failed open can be passed straight on: even an announced length of 0 does not make -1
    // count as an empty file.
    EXPECT_EQ(checkDownload(-1, 0, right), DownloadCheck::WrongLength);
}

TEST(CheckDownload, ALinkIsNeverOpenedAsTheDownload) {
    testsupport::TempDir temp;
    testsupport::writeFile(temp.file("elsewhere"), "someone else's file");
    std::filesystem::create_symlink(temp.file("elsewhere"), temp.file("download"));
    EXPECT_EQ(openDownload(temp.file("download")), -1);
}

} // namespace
} // namespace updater
