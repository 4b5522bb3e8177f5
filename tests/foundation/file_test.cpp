// Tests of te::file (chunked reads, in-place replacement, share locks) and
// of the whole-file helpers.
#include "foundation/file.h"

#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

using te::file;
using te::file_path;
using test_support::read_file;
using test_support::temp_folder;

// Bytes that differ at every position within a cycle of 251, so that a
// byte moved to the wrong place shows.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // 251 shares no factor with a power of two, so even a block displaced by a whole 65536-byte
    // chunk shows: 65536 % 251 is 25, and byte 0 would then hold 25.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// One replacement: the old_length bytes at position, in a file of size bytes, give way to
// new_length new ones. position + old_length may not exceed size, or old.substr in the test
// throws.
struct insert_case {
    // Becomes the suffix of the test's name, so it must be unique in the table and free of spaces
    // and punctuation.
    const char* name;
    std::size_t size;
    std::uint64_t position;
    std::uint64_t old_length;
    std::uint64_t new_length;
};

// The last two rows shift the tail by 70,003 bytes, farther than one 65,536-byte chunk, up in one
// and down in the other. The tails are 198,996 and 128,993 bytes long, so moving them piece by
// piece in the wrong direction would overwrite bytes not yet copied.
const insert_case insert_cases[] = {
    {"Grow", 100, 10, 4, 8},
    {"Shrink", 100, 10, 8, 4},
    {"SameLength", 100, 10, 4, 4},
    {"InsertAtStart", 100, 0, 0, 3},
    {"AppendAtEnd", 100, 100, 0, 5},
    {"ReplaceTheEnd", 100, 90, 10, 2},
    {"DeleteOnly", 100, 20, 30, 0},
    {"GrowTailOfSeveralChunks", 200'000, 1000, 4, 70'007},
    {"ShrinkTailOfSeveralChunks", 200'000, 1000, 70'007, 4},
};

class InsertBytes : public testing::TestWithParam<insert_case> {};

TEST_P(InsertBytes, ReplacesTheRangeAndMovesTheTail)
{
    const auto& c = GetParam();
    temp_folder dir;
    const std::string old = pattern(c.size);
    const std::string path = dir.write("a.bin", old);
    const std::string replacement(c.new_length, '\xEE');

    // Declared outside the block because f has to be closed before the file is read back by path,
    // while the byte it read is judged afterwards.
    std::vector<std::uint8_t> next;
    {
        file f;
        ASSERT_TRUE(f.open_read_write(file_path(path)));
        ASSERT_TRUE(f.insert_bytes(replacement.data(), c.new_length, c.position, c.old_length));
        // Reads without any seek in between, so the byte shows where insert_bytes left the file
        // position.
        next = f.read_range(1);
    }

    // The same replacement done in memory. For "Grow" that is 10 old bytes, 8 new ones and the 86
    // from offset 14 on, 104 in all.
    const std::string expected = old.substr(0, c.position) + replacement + old.substr(c.position + c.old_length);
    const std::string got = read_file(path);
    ASSERT_EQ(got.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps up to 270,003 binary bytes out of the failure message.
    EXPECT_TRUE(got == expected) << "content differs";
    // When the new bytes end the file, no byte follows to compare: "AppendAtEnd" gives 100 + 5 =
    // 105, which is also the new size.
    if (c.position + c.new_length < expected.size()) {
        ASSERT_EQ(next.size(), 1u);
        // The cast matters for bytes above 127: a std::uint8_t of 200 would not equal the same
        // byte held in a signed char.
        EXPECT_EQ(static_cast<char>(next[0]), expected[c.position + c.new_length]) << "position after the new bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, InsertBytes, testing::ValuesIn(insert_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InsertBytesFailure, RangeBeyondTheEndChangesNothing)
{
    temp_folder dir;
    const std::string path = dir.write("a.bin", pattern(100));
    {
        file f;
        ASSERT_TRUE(f.open_read_write(file_path(path)));
        // The range would end at 102 in a file of 100 bytes.
        EXPECT_EQ(f.insert_bytes("abcd", 4, 98, 4).error, EINVAL);
        // Even an empty range may not start past the end. Position 100 is still valid, as
        // "AppendAtEnd" shows.
        EXPECT_EQ(f.insert_bytes("abcd", 4, 101, 0).error, EINVAL);
        // The length is a lie, as only four bytes stand behind the pointer. The call must refuse
        // it before touching the data, or it would read far beyond the literal; the same goes for
        // write below.
        EXPECT_EQ(f.insert_bytes("abcd", std::uint64_t{1} << 31, 0, 0).error, EFBIG);
        EXPECT_EQ(f.write("abcd", std::uint64_t{1} << 31).error, EFBIG);
    }
    EXPECT_EQ(read_file(path), pattern(100));
}

TEST(InsertBytesFailure, FailedWritesLeaveTheFileReadable)
{
    temp_folder dir;
    const std::string path = dir.write("a.bin", pattern(100'000));
    {
        file reader;
        ASSERT_TRUE(reader.open_read(file_path(path), /*sequential=*/false));
        EXPECT_EQ(reader.insert_bytes("abcd", 4, 10, 0).error, EBADF) << "a file open for reading cannot change";
    }
    EXPECT_EQ(read_file(path), pattern(100'000));
    {
        file f;
        ASSERT_TRUE(f.open_read_write(file_path(path)));
        // Declared after f, so it is destroyed first and the limit no longer holds when f closes
        // or when the file is loaded below.
        const test_support::file_size_limit limit(100'000);
        // Eight more bytes would need 100,008, over the limit of 100,000.
        EXPECT_EQ(f.insert_bytes("abcdefgh", 8, 10, 0).error, EFBIG) << "the file may not grow: as on a full disk";
    }
    const te::blob after = te::load_file(file_path(path));
    ASSERT_EQ(after.size(), 100'000u) << "readable, at its old size";
    // Compares just the ten bytes before the insert position; what follows them is left unchecked
    // here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data()), 10), pattern(10));
}

TEST(FileRead, ChunksCoverTheFileThenStop)
{
    temp_folder dir;
    const std::string content = pattern(150'000);
    file f;
    ASSERT_TRUE(f.open_read(file_path(dir.write("a.bin", content)), /*sequential=*/true));
    std::string read;
    std::vector<std::size_t> sizes;
    // An empty chunk is the end signal, so the loop needs no size in advance.
    for (auto chunk = f.read_chunk(); !chunk.empty(); chunk = f.read_chunk()) {
        sizes.push_back(chunk.size());
        read.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    }
    // Two full chunks make 131,072 bytes, which leaves 18,928 of the 150,000.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{65536, 65536, 18928}));
    EXPECT_TRUE(read == content);
}

TEST(FileRead, RangeIsCappedBelowOneMebibyte)
{
    temp_folder dir;
    const std::string content = pattern(file::max_range + 10);
    file f;
    ASSERT_TRUE(f.open_read(file_path(dir.write("a.bin", content)), /*sequential=*/false));
    // The limit is exclusive: max_range itself is refused, one byte less is served.
    EXPECT_TRUE(f.read_range(file::max_range).empty());
    EXPECT_EQ(f.read_range(file::max_range - 1).size(), file::max_range - 1) << "the refused call read nothing";
    // The file has max_range + 10 bytes and max_range - 1 are consumed, so 11 remain.
    EXPECT_EQ(f.read_range(100).size(), 11u) << "cut at the end of the file";
}

TEST(FileRead, BlobIsZeroPaddedPastTheEnd)
{
    temp_folder dir;
    file f;
    ASSERT_TRUE(f.open_read(file_path(dir.write("a.bin", "abc")), /*sequential=*/false));
    const te::blob bytes = f.read(8);
    ASSERT_EQ(bytes.size(), 8u);
    // The explicit length keeps the zero bytes; without it the string would stop after "abc".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 8), std::string("abc\0\0\0\0\0", 8));
    EXPECT_EQ(f.read(0).size(), 0u);
    EXPECT_EQ(f.read(-5).size(), 0u);
}

// All openers live in one process and still exclude each other, so the lock has to belong to each
// opening. A lock owned by the process would let these conflicts pass unnoticed.
TEST(FileOpen, WriterExcludesOtherOpenersUntilItCloses)
{
    temp_folder dir;
    const file_path path(dir.write("a.bin", "x"));
    {
        file reader, second_reader, writer;
        ASSERT_TRUE(reader.open_read(path, false));
        ASSERT_TRUE(second_reader.open_read(path, false)) << "readers share";
        EXPECT_EQ(writer.open_read_write(path).error, EWOULDBLOCK) << "not while others read";
        // A refused open must not leave a half-open object behind.
        EXPECT_FALSE(writer.is_open());
    }
    {
        file writer, other;
        ASSERT_TRUE(writer.open_read_write(path));
        EXPECT_EQ(other.open_read(path, false).error, EWOULDBLOCK);
        EXPECT_EQ(other.open_read_write(path).error, EWOULDBLOCK);
    }
    // The temporary file object closes at the end of the statement, so it holds no lock against
    // the lines after it.
    EXPECT_TRUE(file().open_read(path, false)) << "open again once the writer closed";
    EXPECT_EQ(file().open_read(file_path(dir / "missing.bin"), false).error, ENOENT);
    EXPECT_EQ(file().size().error().error, EBADF) << "no file open";
}

TEST(LoadFile, ReadsWholeFilesAndNothingElse)
{
    temp_folder dir;
    const std::string content = pattern(70'000);
    const te::blob bytes = te::load_file(file_path(dir.write("a.bin", content)));
    ASSERT_EQ(bytes.size(), content.size());
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == content);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % 16, 0u);
    // A failed load and an empty file both give an empty blob, so the size alone does not tell
    // them apart.
    EXPECT_EQ(te::load_file(file_path(dir / "missing.bin")).size(), 0u);
    EXPECT_EQ(te::load_file(file_path(dir.write("empty.bin", ""))).size(), 0u);
    EXPECT_EQ(te::load_file(file_path(dir.path())).size(), 0u) << "a folder";
    const std::string pipe = dir / "pipe.jpg";
    // Opening a pipe for reading normally blocks until a writer appears. If load_file did that,
    // this test would hang rather than fail.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(te::load_file(file_path(pipe)).size(), 0u) << "a pipe, without waiting for a writer";
}

te::blob blob_of(const std::string& text)
{
    te::blob bytes;
    // The cast narrows the size to 32 bits, so a text must stay below 4 GiB.
    bytes.assign(text.data(), static_cast<std::uint32_t>(text.size()));
    return bytes;
}

TEST(SaveFile, WritesTheWholeFile)
{
    temp_folder dir;
    const file_path path(dir.write("a.txt", "an old and longer content"));
    // The new text is shorter than the old on purpose: any remainder of the 25 old bytes would
    // show after "new".
    ASSERT_TRUE(te::save_file(path, blob_of("new")));
    EXPECT_EQ(read_file(path.str()), "new");
    // An empty blob must still empty the file, not count as nothing to do.
    ASSERT_TRUE(te::save_file(path, te::blob()));
    EXPECT_EQ(read_file(path.str()), "");
}

TEST(SaveFile, UnwritablePlaceFailsWithItsCauseWhateverTheSize)
{
    temp_folder dir;
    const std::string file_in_the_way = dir.write("file", "x");
    // An empty blob needs no bytes written, so its error can only come from creating the file.
    // Both sizes must report the same cause.
    for (const te::blob& bytes : {te::blob(), blob_of("abc")}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(te::save_file(file_path(file_in_the_way + "/a.txt"), bytes).error, ENOTDIR);
        EXPECT_EQ(te::save_file(file_path(dir / "missing/a.txt"), bytes).error, ENOENT);
    }
}

TEST(SaveFile, InterruptedWriteLeavesTheOldFileWhole)
{
    temp_folder dir;
    const file_path path(dir.write("photo.jpg", "the old photo"));
    {
        const test_support::file_size_limit limit(1000);
        // 5000 bytes cannot fit under the limit of 1000, so the save breaks off before it is
        // complete. The old content must therefore not be touched until the new content is whole.
        EXPECT_EQ(te::save_file(path, blob_of(pattern(5000))).error, EFBIG);
    }
    EXPECT_EQ(read_file(path.str()), "the old photo");
}

}  // namespace
