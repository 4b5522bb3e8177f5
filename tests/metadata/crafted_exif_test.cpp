// tests/metadata/crafted_exif_test.cpp: EXIF blocks whose sub-directory
// pointers point into the middle of the entry table already read
// (tests/fixtures/crafted/make-crafted-exif). A walk that re-read such
// tables reported every entry once per pointer and decoded every long text
// each time, which took seconds per file.
#include "metadata/exif_visitor.h"
#include "metadata/file_source.h"
#include "metadata/photo_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct crafted_case {
    const char* name;
    const char* file;
    std::uint64_t text_entries;  // UserComment entries in the table
};

const crafted_case crafted_cases[] = {
    {"Jpeg", "crafted-exif.jpg", 4094 - 32},
    {"Tiff", "crafted-exif.tif", 8000 - 32},
};

class CraftedExif : public testing::TestWithParam<crafted_case> {};

TEST_P(CraftedExif, EachEntryOnceAndTextsWithinTheBudget)
{
    const te::file_source file(std::string(TSV_FIXTURES_DIR) + "/crafted/" + GetParam().file);
    ASSERT_TRUE(file.is_open());
    const prop::photo_scanner scan(file);
    ASSERT_FALSE(scan.exif.empty());
    std::uint64_t reported = 0;
    std::uint64_t decoded = 0;
    prop::exif::visit(te::whole(file).sub(scan.exif.offset, scan.exif.size), [&](prop::exif::exif_dir_entry& e) {
        ++reported;
        decoded += e.get_text().size();
    });
    EXPECT_EQ(reported, GetParam().text_entries);
    EXPECT_GT(decoded, 0u);
    EXPECT_LE(decoded, prop::exif::max_walk_text_bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedExif, testing::ValuesIn(crafted_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
