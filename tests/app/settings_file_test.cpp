/*
 * Exercises SettingsFile on files in a temporary directory, comparing raw bytes where the
 * encoding, the line ends or untouched lines matter. The fixture's object is built before its file
 * exists, and tests create or swap the file afterwards, so they rely on a call looking at the disk
 * again. The later tests turn to file modes, replacement and symbolic links, where the link's
 * owner decides whether it is followed.
 */
#include "app/settings_file.h"
#include "tests/support/temp_dir.h"
#include "text/encoding.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

const std::string kSection = "Tessary平刷个位大小";
constexpr uid_t kSomeoneElse = 65534; // nobody

class SettingsFileTest : public ::testing::Test {
protected:
    // Members are initialised in this order: path is made from dir, and settings from path.
    testsupport::TempDir dir;
    std::string path = dir.file("配置.ini");
    app::SettingsFile settings{path, kSection};
};

TEST_F(SettingsFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(settings.read("公式期数", "3"), "3");
    // The key is there but under another section, so a match on the key alone would give 1.
    writeFile(path, text::utf8ToGbk("[其他]\r\n公式期数=1\r\n"));
    EXPECT_EQ(settings.read("公式期数", "3"), "3");
    writeFile(path, text::utf8ToGbk("[" + kSection + "]\r\n选择注数=40\r\n"));
    EXPECT_EQ(settings.read("公式期数", "3"), "3");
    EXPECT_EQ(settings.read("选择注数", "50"), "40");
}

TEST_F(SettingsFileTest, WritesGbkAndReadsEveryCallFromTheFile) {
    ASSERT_TRUE(settings.write("公式期数", "3"));
    EXPECT_EQ(readFile(path), text::utf8ToGbk("[" + kSection + "]\r\n公式期数=3\r\n"));
    // The second key goes after the first in the section that is already there, without a second
    // header.
    ASSERT_TRUE(settings.write("选择注数", "40"));
    EXPECT_EQ(readFile(path), text::utf8ToGbk("[" + kSection + "]\r\n公式期数=3\r\n选择注数=40\r\n"));

    // Another writer changes the file behind our back: the next read sees it.
    writeFile(path, text::utf8ToGbk("[" + kSection + "]\r\n公式期数=abc\r\n"));
    EXPECT_EQ(settings.read("公式期数", "3"), "abc");
}

TEST_F(SettingsFileTest, KeepsEveryOtherLineByteForByte) {
    // Other sections, comments and bytes that are not GBK survive a write untouched.
    const std::string other = "; \xff\xfe note\n[别的程序]\nkey=\x81\x30 value\n";
    // The section uses bare line feeds here, and the rewritten line keeps that ending instead of
    // the CRLF a new file gets.
    writeFile(path, other + text::utf8ToGbk("[" + kSection + "]\n公式期数=2\n"));
    ASSERT_TRUE(settings.write("公式期数", "1"));
    EXPECT_EQ(readFile(path), other + text::utf8ToGbk("[" + kSection + "]\n公式期数=1\n"));
}

TEST_F(SettingsFileTest, LongValuesAreCut) {
    // An overlong value is not treated as missing: the read gives its first kMaxValueBytes bytes,
    // not the default.
    writeFile(path, text::utf8ToGbk("[" + kSection + "]\r\nk=") + std::string(20'000, '7') + "\r\n");
    EXPECT_EQ(settings.read("k", ""), std::string(app::SettingsFile::kMaxValueBytes, '7'));
}

TEST_F(SettingsFileTest, ReadOnlyFileIsMadeWritableForItsOwner) {
    writeFile(path, "x");
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    settings.makeWritable();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // From 0440 only the owner's write bit is added: 0440 | 0200 = 0640, so the group still cannot
    // write.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    app::SettingsFile missing(dir.file("none.ini"), kSection);
    missing.makeWritable(); // nothing to do, nothing created
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.ini")));
}

TEST_F(SettingsFileTest, ReplacesTheFileAtomicallyAndKeepsItsModeAndLinks) {
    writeFile(path, text::utf8ToGbk("[" + kSection + "]\r\n公式期数=2\r\n"));
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A replaced file would otherwise take the mode of the new one, so the 0600 set above has to
    // be carried over.
    ASSERT_TRUE(settings.write("公式期数", "1"));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // No temporary file is left next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // A link to a file elsewhere stays a link; the file it points at gets the value.
    const std::string real = dir.file("real.ini");
    const std::string link = dir.file("link.ini");
    writeFile(real, "");
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(app::SettingsFile(link, kSection).write("公式期数", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(real), text::utf8ToGbk("[" + kSection + "]\r\n公式期数=2\r\n"));
}

// Someone else's link: the defaults are read, nothing is written through it or made writable, and the
// file it points at stays as it was. A link of the user's own is followed as before.
TEST_F(SettingsFileTest, ALinkOwnedBySomeoneElseIsNeitherReadNorWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    const std::string target = dir.file("elsewhere.ini");
    const std::string content = text::utf8ToGbk("[" + kSection + "]\r\n公式期数=1\r\n");
    writeFile(target, content);
    // Read-only, so that a makeWritable() following the link would show up in the mode checked
    // below.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    std::filesystem::create_symlink(target, path);
    // lchown() changes the link itself; chown() would follow it and give away the target instead.
    ASSERT_EQ(::lchown(path.c_str(), kSomeoneElse, kSomeoneElse), 0);

    EXPECT_TRUE(settings.refusedLink());
    EXPECT_NE(settings.refusalText().find(path), std::string::npos);
    EXPECT_EQ(settings.read("公式期数", "3"), "3");
    settings.makeWritable();
    EXPECT_FALSE(settings.write("公式期数", "2"));
    EXPECT_EQ(readFile(target), content);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read);
    EXPECT_TRUE(std::filesystem::is_symlink(path));

    // With the link back in the user's hands the same object reads through it, so the refusal is
    // judged anew and not remembered.
    ASSERT_EQ(::lchown(path.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_FALSE(settings.refusedLink());
    EXPECT_EQ(settings.read("公式期数", "3"), "1");
}

TEST_F(SettingsFileTest, UnwritablePlaceFailsSilentlyAndReadsDefaults) {
    // The parent directory does not exist; write() reports that by returning false rather than by
    // throwing.
    app::SettingsFile nowhere(dir.file("missing-dir/配置.ini"), kSection);
    EXPECT_FALSE(nowhere.write("公式期数", "3"));
    EXPECT_EQ(nowhere.read("公式期数", "3"), "3");
}

} // namespace
