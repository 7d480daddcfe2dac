/*
 * Checks whole-file reading and block writing on real files in a temporary directory, and that a
 * FileDescriptor closes what it holds when it goes out of scope.
 */
#include "tests/support/temp_dir.h"
#include "text/files.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Files, ReadWholeFileGivesEveryByteAndNothingForWhatIsNoFile) {
    testsupport::TempDir directory;
    // The 200,007 bytes start with a byte order mark, which must not be stripped, and contain a
    // zero byte, which must not end the text early.
    const std::string bytes = std::string("\xEF\xBB\xBF") + std::string(200'000, 'x') + '\0' + "end";
    std::ofstream(directory.file("full"), std::ios::binary) << bytes;
    std::ofstream(directory.file("empty"), std::ios::binary);

    EXPECT_EQ(text::readWholeFile(directory.file("full")), bytes);
    EXPECT_EQ(text::readWholeFile(directory.file("empty")), std::string()) << "empty is not unreadable";
    EXPECT_EQ(text::readWholeFile(directory.file("missing")), std::nullopt);
    EXPECT_EQ(text::readWholeFile(directory.path().string()), std::nullopt) << "a folder";
}

TEST(Files, WriteAllWritesTheWholeBlockAndTheHolderClosesItsDescriptor) {
    testsupport::TempDir directory;
    const std::string path = directory.file("written");
    const std::string bytes(3 << 20, 'y');
    int descriptor = -1;
    {
        const text::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        ASSERT_TRUE(file.isOpen());
        // The number is kept outside the scope so that the descriptor can be probed once its
        // holder is gone.
        descriptor = file.get();
        EXPECT_TRUE(text::writeAll(file.get(), bytes));
    }
    // This must come before anything else opens a file, since the system gives out the lowest free
    // number again and the probe would then succeed.
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "closed with its holder";
    EXPECT_EQ(text::readWholeFile(path), bytes);
    EXPECT_FALSE(text::writeAll(-1, "x")) << "a failed write is reported";
    // An empty block succeeds even with an invalid descriptor.
    EXPECT_TRUE(text::writeAll(-1, "")) << "nothing to write";
}

} // namespace
