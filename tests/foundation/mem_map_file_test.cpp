// Tests of whole-file mappings.
#include "foundation/mem_map_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using te::file_path;
using te::mem_map_file;
using test_support::temp_folder;

// Maps whole files and checks three things: two read-only mappings of one file can be open
// together, writes through a writable view reach the file, and a failed open() leaves a null view.
TEST(MemMapFile, ReadersShareAMapping)
{
    temp_folder dir;
    const file_path path(dir.write("a.bin", "mapped bytes"));
    mem_map_file first, second;
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(second.open(path));
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.view()), first.size()), "mapped bytes");
    EXPECT_EQ(std::memcmp(first.view(), second.view(), 12), 0);
}

TEST(MemMapFile, WritableViewReachesTheFile)
{
    temp_folder dir;
    const file_path path(dir.write("a.bin", "abcdef"));
    {
        // The inner scope destroys the mapping before the file is read back.
        mem_map_file map(/*read_only=*/false);
        ASSERT_TRUE(map.open(path));
        std::memcpy(map.view() + 2, "XY", 2);
    }
    EXPECT_EQ(test_support::read_file(path.str()), "abXYef");
}

TEST(MemMapFile, RefusesWhatCannotBeMapped)
{
    temp_folder dir;
    // An empty file exists and can be opened, but it has no bytes to map, so it is refused like
    // the missing file and the folder.
    const file_path cases[] = {file_path(dir.write("empty.bin", "")), file_path(dir / "missing.bin"),
                               file_path(dir.path())};
    for (const file_path& path : cases) {
        SCOPED_TRACE(path.str());
        mem_map_file map;
        EXPECT_FALSE(map.open(path));
        EXPECT_EQ(map.view(), nullptr);
    }
}

}  // namespace
