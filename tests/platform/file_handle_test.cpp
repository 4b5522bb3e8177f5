// Tests of platform/file_handle.h: opens refused with the errno value the
// callers branch on, and reads, writes and sizes as results.
#include "platform/file_handle.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

using platform::file_handle;
using test_support::read_file;
using test_support::temp_folder;

// Each kind of path an open refuses, with the errno value it fails with.
TEST(FileHandleOpen, RefusalsCarryTheirErrnoValue)
{
    temp_folder dir;
    const std::string photo = dir.write("photo.jpg", "jpeg");
    const std::string link = dir / "link.jpg";
    ASSERT_EQ(::symlink(photo.c_str(), link.c_str()), 0);
    const std::string pipe = dir / "pipe.jpg";
    // An ordinary blocking open of a pipe for reading waits for a writer, and this one has none,
    // so the refusal must come without that wait.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string locked = dir.write("locked.jpg", "jpeg");
    // Kept open to the end of the test, since the two EWOULDBLOCK cases below depend on its
    // exclusive hold.
    const platform::result<file_handle> writer = file_handle::open_read_write(locked, /*exclusive=*/true);
    ASSERT_TRUE(writer) << writer.text();

    struct refusal {
        const char* what;
        platform::result<file_handle> opened;
        int error;
    };
    // The opens run here, in the order listed, and the loop only checks their results. The system
    // lets a folder be opened for reading, so EISDIR has to come from a check in the handle's own
    // code. The last case shows that opening to write does not create a missing file.
    refusal cases[] = {
        {"missing", file_handle::open_read(dir / "missing.jpg", false), ENOENT},
        {"folder", file_handle::open_read(dir.path(), false), EISDIR},
        {"pipe", file_handle::open_read(pipe, true), EINVAL},
        {"link refused", file_handle::open_read_no_link(link), ELOOP},
        {"held by a writer", file_handle::open_read(locked, false), EWOULDBLOCK},
        {"written by two", file_handle::open_read_write(locked, /*exclusive=*/false), EWOULDBLOCK},
        {"missing, to write", file_handle::open_read_write(dir / "missing.jpg", true), ENOENT},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.opened);
        EXPECT_EQ(c.opened.error().error, c.error) << c.opened.text();
    }
    EXPECT_TRUE(file_handle::open_read(link, false)) << "a plain open follows the link";
}

// The arguments are buffer, count, then offset. Reading 16 bytes from offset 4 of a 10-byte file
// gives the 6 that are left, and reading at offset 10 succeeds with 0 bytes, so the end of the
// file is not an error.
TEST(FileHandleIo, ReadsWritesAndSizesComeAsResults)
{
    temp_folder dir;
    const std::string path = dir.write("a.bin", "0123456789");
    platform::result<file_handle> file = file_handle::open_read_write(path, /*exclusive=*/true);
    ASSERT_TRUE(file) << file.text();

    const platform::result<std::uint64_t> size = file->size();
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, 10u);
    char into[16] = {};
    const platform::result<std::size_t> got = file->read_at(into, sizeof into, 4);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(into, *got), "456789") << "cut at the end of the file";
    const platform::result<std::size_t> at_end = file->read_at(into, 4, 10);
    ASSERT_TRUE(at_end);
    EXPECT_EQ(*at_end, 0u);

    // Two bytes at offset 1 make "0ab3456789". Writing three at offset 8 runs one past the end,
    // giving the 11 bytes "0ab34567XYZ", and the truncate to 10 cuts off the Z.
    EXPECT_TRUE(file->write_all_at("ab", 2, 1));
    EXPECT_TRUE(file->seek(8));
    EXPECT_TRUE(file->write_all("XYZ", 3));
    EXPECT_TRUE(file->truncate(10));
    EXPECT_TRUE(file->sync());
    EXPECT_TRUE(file->close());
    EXPECT_TRUE(file->close()) << "closing no file succeeds";
    EXPECT_EQ(read_file(path), "0ab34567XY");
}

// A handle open only for reading: every change fails with EBADF, as does
// every call once it is closed.
TEST(FileHandleIo, CallsTheFileRefusesFailWithItsErrnoValue)
{
    temp_folder dir;
    const std::string path = dir.write("a.bin", "0123456789");
    platform::result<file_handle> reader = file_handle::open_read(path, /*sequential=*/false);
    ASSERT_TRUE(reader) << reader.text();
    EXPECT_EQ(reader->write_all("x", 1).error, EBADF);
    EXPECT_EQ(reader->write_all_at("x", 1, 0).error, EBADF);
    // The exception among the changes: Linux reports a truncate on a descriptor not open for
    // writing as EINVAL, not EBADF.
    EXPECT_EQ(reader->truncate(2).error, EINVAL);
    // From here on the handle holds no file, so even the reads and the size, which an open reader
    // allows, must fail.
    ASSERT_TRUE(reader->close());
    char byte = 0;
    EXPECT_EQ(reader->read(&byte, 1).error().error, EBADF);
    EXPECT_EQ(reader->read_at(&byte, 1, 0).error().error, EBADF);
    EXPECT_EQ(reader->size().error().error, EBADF);
    EXPECT_EQ(reader->seek(0).error, EBADF);
    // Read through a fresh open, this shows that none of the refused changes reached the file.
    EXPECT_EQ(read_file(path), "0123456789");
}

}  // namespace
