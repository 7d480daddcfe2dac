/*
 * Checks the digest functions against known values and against each other: the file and descriptor
 * forms must agree with hashing the same bytes in memory, and yield an empty string when reading
 * fails.
 */
#include "tests/support/temp_dir.h"
#include "text/digest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Digest, Md5AndSha256AsLowerCaseHex) {
    EXPECT_EQ(text::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(text::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(text::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Digest, Sha256OfAFileOrEmptyWhenUnreadable) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("f"), "abc");
    EXPECT_EQ(text::sha256HexOfFile(dir.file("f")), text::sha256Hex("abc"));
    EXPECT_EQ(text::sha256HexOfFile(dir.file("missing")), "");
    // On Linux a folder can be opened for reading but not read, so this reaches a different
    // failure from the missing file.
    EXPECT_EQ(text::sha256HexOfFile(dir.path().string()), "") << "a folder";
}

TEST(Digest, Sha256OfAnOpenFileFromItsStartWithoutMovingItsOffset) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("f"), std::string(100'000, 'x') + "abc");
    const int descriptor = ::open(dir.file("f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // Starting at byte 7 shows two things: the hash still covers all 100,003 bytes, and the offset
    // is 7 again afterwards.
    ASSERT_EQ(::lseek(descriptor, 7, SEEK_SET), 7);
    EXPECT_EQ(text::sha256HexOfDescriptor(descriptor), text::sha256Hex(std::string(100'000, 'x') + "abc"));
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), 7);
    ::close(descriptor);
    EXPECT_EQ(text::sha256HexOfDescriptor(descriptor), "") << "a closed descriptor";
}

} // namespace
