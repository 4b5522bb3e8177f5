// Every fault of the write path, injected under save_file and the zip
// writer: each must report failure and leave the target byte for byte as it
// was, with no temporary file behind.
#include "foundation/file.h"
#include "foundation/zip_file.h"

#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::folder_snapshot;
using test_support::temp_folder;
using test_support::write_fault_case;

// Bytes that deflate cannot shrink much, so an archive of them is large.
std::string noise(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t x = 88172645u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x);
    }
    return bytes;
}

class WriterFaults : public testing::TestWithParam<write_fault_case> {};

TEST_P(WriterFaults, SaveFileLeavesTheOldFile)
{
    temp_folder dir;
    const std::string path = dir.write("photo.jpg", "the old photo");
    const std::string content = noise(50'000);
    te::blob bytes;
    bytes.assign(content.data(), static_cast<std::uint32_t>(content.size()));
    test_support::expect_fault_leaves_folder(dir.path(), GetParam(), /*budget=*/20'000, [&](platform::write_fs_i& fs) {
        return te::save_file(te::file_path(path), bytes, fs);
    });
}

TEST_P(WriterFaults, ZipLeavesTheOldArchive)
{
    temp_folder dir;
    const std::string source = dir.write("src/dump.bin", noise(200'000));
    dir.write("out/report.zip", "the old archive");
    const folder_snapshot before = folder_snapshot::of(dir / "out");

    // Write faults strike in the middle of the entry.
    platform::faulty_write_fs fs(GetParam().fault, /*budget=*/50'000);
    te::null_status quiet;
    {
        te::zip_file zip(te::file_path(dir / "out/report.zip"), fs);
        ASSERT_TRUE(zip.is_open());
        (void)zip.add_file(te::file_path(source), quiet);
        EXPECT_EQ(zip.close().error, GetParam().error);
    }
    EXPECT_GT(fs.faults_given(), 0);
    EXPECT_EQ(folder_snapshot::of(dir / "out"), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriterFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

}  // namespace
