// The extension table: kinds and flags of each group, case, paths and the
// whole-name fallback.
#include "metadata/file_type.h"

#include <gtest/gtest.h>

namespace {

using te::file_kind;
using te::file_reader;
using te::file_type;

// The flags are bits: dng has 0x3 and answers true to both is_raw and can_embed_xmp further down,
// while the 0xA of mp4 is 0x2 with 0x8 added.
struct type_case {
    const char* name;
    file_kind kind;
    std::uint32_t flags;
};

// Only the part after the last dot counts, so archive.tar.gz is looked up as gz. Without a dot in
// the last path component the whole component is looked up, which makes "/photos/jpg" a photo and
// "readme" other.
const type_case type_cases[] = {
    {"IMG_0001.JPG", file_kind::photo, 0x2},
    {"img_0001.jpg", file_kind::photo, 0x2},
    {"clip.MP4", file_kind::video, 0xA},
    {"song.m4a", file_kind::audio, 0xA},
    {"photo.dng", file_kind::photo, 0x3},
    {"photo.Nef", file_kind::photo, 0x1},
    {"pic.nrw", file_kind::photo, 0},  // a raw format without the raw flag, as listed
    {"scan.bmp", file_kind::photo, 0},
    {"phone.3gp", file_kind::video, 0},
    {"phone.3g2", file_kind::audio, 0},  // 3g2 is audio, as listed
    {"odd.mp4a", file_kind::video, 0xA},
    {"old.avi", file_kind::video, 0x2},
    {"tune.mp3", file_kind::audio, 0x2},
    {"tune.flac", file_kind::audio, 0},
    {"list.m3u", file_kind::playlist, 0},
    {"photo.xmp", file_kind::xmp_sidecar, 0},
    {"photo.thm", file_kind::thumbnail_sidecar, 0},
    {"movie.srt", file_kind::subtitles, 0},
    {"archive.tar.gz", file_kind::other, 0},
    {"notes.txt", file_kind::other, 0},
    {"trailing.", file_kind::other, 0},
    {"mp4", file_kind::video, 0xA},  // a name that is an extension
    {"MOV", file_kind::video, 0xA},
    {"/photos/2019/beach.jpeg", file_kind::photo, 0x2},
    {"/photos/v1.0/readme", file_kind::other, 0},  // a dot in a folder is no extension
    {"/photos/jpg", file_kind::photo, 0x2},
    {".jpg", file_kind::photo, 0x2},
    {"", file_kind::other, 0},
};

class FileTypeFind : public testing::TestWithParam<type_case> {};

TEST_P(FileTypeFind, ClassifiesByExtension)
{
    const type_case& c = GetParam();
    const file_type found = file_type::find(c.name);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(found.flags, c.flags);
}

// The file names hold dots and slashes, and one is empty, none of which GoogleTest takes in a test
// name, so rows go by index. A row inserted in the middle renames the tests after it.
INSTANTIATE_TEST_SUITE_P(Names, FileTypeFind, testing::ValuesIn(type_cases),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST(FileType, NamesTheReaderOfEachFormat)
{
    // An extension the table does not know gets by_content, as unknown.bin shows. The reader does
    // not follow from the kind: nrw and NEF are both photos, yet only NEF goes to camera_raw.
    const std::pair<const char*, file_reader> cases[] = {
        {"a.JPG", file_reader::by_content},   {"a.webp", file_reader::by_content},
        {"unknown.bin", file_reader::by_content}, {"a.thm", file_reader::thumbnail_sidecar},
        {"a.psd", file_reader::by_content},   {"a.NEF", file_reader::camera_raw},
        {"a.dng", file_reader::camera_raw},   {"a.nrw", file_reader::by_content},
        {"a.mp3", file_reader::mp3},          {"a.avi", file_reader::avi},
        {"a.mov", file_reader::mp4},          {"a.m4b", file_reader::mp4},
        {"a.wmv", file_reader::embedded_xmp}, {"a.wma", file_reader::embedded_xmp},
        {"a.mkv", file_reader::container},    {"a.flac", file_reader::container},
    };
    for (const auto& [name, reader] : cases)
        EXPECT_EQ(file_type::find(name).reader, reader) << name;
}

TEST(FileType, NullTextIsOther)
{
    // A null name gives the same result as a default file_type, so callers need no check of their
    // own before find.
    EXPECT_EQ(file_type::find(nullptr), file_type{});
}

TEST(FileType, FlagPredicates)
{
    // Raw and embeddable are independent of each other: dng is both, while cr2 cannot embed XMP.
    const file_type dng = file_type::find("a.dng");
    EXPECT_TRUE(dng.is_raw());
    EXPECT_TRUE(dng.can_embed_xmp());
    EXPECT_FALSE(dng.is_mp4_family());
    EXPECT_TRUE(file_type::find("a.m4v").is_mp4_family());
    EXPECT_FALSE(file_type::find("a.cr2").can_embed_xmp());
}

}  // namespace
