/*
 * Checks the file helpers against real descriptors: temporary files, a folder, /dev/zero and a
 * pipe. The first tests cover whole reads, whole writes and the holder that closes its descriptor.
 * The rest press on the bounded read, first with a plain file around its limit, then with streams
 * that have no end, then with a file whose size changes after it was opened. Refusals are compared
 * by their full text, so a reworded message fails here.
 */
#include "tests/support/temp_dir.h"
#include "text/files.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

TEST(Files, ReadWholeFileGivesEveryByteAndNothingForWhatIsNoFile) {
    testsupport::TempDir directory;
    // A byte order mark and a zero byte are what a text-minded reader would drop or stop at. The
    // zero is added as a char, because within a literal it would end the string; the whole is
    // 200,007 bytes.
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
        // The bare number is kept so that it can be asked about once its holder is gone.
        descriptor = file.get();
        EXPECT_TRUE(text::writeAll(file.get(), bytes));
    }
    // Asked before the next file is opened, since that could be given the same number again.
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "closed with its holder";
    EXPECT_EQ(text::readWholeFile(path), bytes);
    EXPECT_FALSE(text::writeAll(-1, "x")) << "a failed write is reported";
    EXPECT_TRUE(text::writeAll(-1, "")) << "nothing to write";
}

TEST(Files, ReadBoundedGivesTheWholeFileAndRefusesMoreThanTheLimit) {
    testsupport::TempDir directory;
    const std::string path = directory.file("history");
    const std::string bytes(300'000, 'x');
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(text::readBoundedFile(path, bytes.size()).value(), bytes) << "exactly the limit";
    // The number in the message is the limit, 299,999, not the file's 300,000. A limit of whole
    // mebibytes is written as MiB, as in the cases with 3 and 256.
    EXPECT_EQ(text::readBoundedFile(path, bytes.size() - 1).error(), "文件超过 299999 字节");
    EXPECT_EQ(text::readBoundedFile(path, size_t{1} << 20).value(), bytes);
    EXPECT_EQ(text::readBoundedFile(directory.file("missing"), 10).error(),
              "无法读取：No such file or directory");
    EXPECT_EQ(text::readBoundedFile(directory.path().string(), 10).error(), "无法读取：Is a directory");
    EXPECT_EQ(text::sizeText(size_t{256} << 20), "256 MiB");
}

// A stream says nothing of its length: it is read up to the limit and no further.
TEST(Files, ReadBoundedStopsAStreamWithoutEndAtTheLimit) {
    const text::FileDescriptor zeros(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(zeros.isOpen());
    EXPECT_EQ(text::readBounded(zeros.get(), 3 << 20, text::regularFileSize(zeros.get())).error(),
              "文件超过 3 MiB");

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const text::FileDescriptor reader(ends[0]);
    // The writer needs its own thread: a pipe holds a limited amount, and a write to a full one
    // blocks until somebody reads.
    std::thread writer([writing = ends[1]] {
        // The write after the reader went fails rather than ending the test by SIGPIPE.
        sigset_t pipeSignal;
        // The mask covers this thread alone, and SIGPIPE goes to the thread that writes. Blocked,
        // it leaves the write to fail, writeAll returns false and the loop ends.
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const std::string piece(4096, 'p');
        while (text::writeAll(writing, piece)) { // until the reader is gone
        }
        ::close(writing);
    });
    // No size is passed, as a pipe has none to compare with.
    const auto read = text::readBounded(reader.get(), 100'000);
    ::close(ends[0]); // the reader's end: the writer's next write fails
    // Joining comes after the close: a writer blocked on the full pipe would otherwise never
    // finish.
    writer.join();
    EXPECT_EQ(read.error(), "文件超过 100000 字节");
}

// A regular file that shrinks between opening and the end of reading is refused, never read short; one
// that grows is read on.
TEST(Files, ReadBoundedRefusesAFileThatShrankWhileItWasRead) {
    testsupport::TempDir directory;
    const std::string path = directory.file("history");
    std::ofstream(path, std::ios::binary) << std::string(200'000, 's');
    const text::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.isOpen());
    // Taken before the truncation and handed to the read, which can then tell 200,000 promised
    // bytes from the 1,000 it finds.
    const std::optional<uint64_t> sizeWhenOpened = text::regularFileSize(file.get());
    ASSERT_EQ(sizeWhenOpened, 200'000u);
    ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
    EXPECT_EQ(text::readBounded(file.get(), size_t{1} << 20, sizeWhenOpened).error(),
              "读取时文件变短了：打开时 200000 字节，读完时 1000 字节");

    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(5000, 'g');
    // The read before this moved the offset, so the file is rewound to be read from its start.
    ASSERT_EQ(::lseek(file.get(), 0, SEEK_SET), 0);
    // 1,000 bytes left by the truncation and 5,000 appended make 6,000, above the stated 1,000 and
    // still accepted.
    EXPECT_EQ(text::readBounded(file.get(), size_t{1} << 20, uint64_t{1000})->size(), 6000u);
}

} // namespace
