// The Orientation entries of IFD0 (the photo) and IFD1 (its thumbnail):
// read apart, written in place where an entry is, added without moving
// any other byte where none is, and refused where the block cannot take
// them.
#include "metadata/exif_orientation.h"

#include "byte_builders.h"
#include "metadata/exif_visitor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using test_bytes::bytes;
using test_bytes::tiff_builder;

// Every reported entry: its directory kind, tag, type and value bytes.
using entry_facts = std::tuple<int, std::uint16_t, std::uint16_t, std::vector<std::uint8_t>>;

std::vector<entry_facts> entries_of(const bytes& block)
{
    std::vector<entry_facts> out;
    prop::exif::visit(block, [&](prop::exif::exif_dir_entry& e) {
        out.emplace_back(e.kind, e.tag, e.type, e.data(4096).value_or(std::vector<std::uint8_t>{}));
    });
    return out;
}

// A camera-like block: IFD0 with texts on either side of where an
// Orientation goes, an Exif IFD, a GPS IFD and IFD1 for the thumbnail.
tiff_builder camera_block(bool big_endian, std::optional<std::uint16_t> photo,
                          std::optional<std::uint16_t> thumbnail)
{
    tiff_builder t(big_endian);
    const int ifd0 = t.add_directory();
    const int exif = t.add_directory();
    const int gps = t.add_directory();
    const int ifd1 = t.add_directory();
    t.ascii(ifd0, 271, "Phone maker").ascii(ifd0, 272, "Phone 12");
    if (photo)
        t.shorts(ifd0, 274, {*photo});
    t.ascii(ifd0, 306, "2024:05:06 07:08:09").pointer(ifd0, 34665, exif).pointer(ifd0, 34853, gps);
    t.rationals(exif, 33434, {{1, 120}}).ascii(exif, 36867, "2024:05:06 07:08:09");
    t.ascii(gps, 1, "N").rationals(gps, 2, {{51, 1}, {30, 1}, {0, 1}});
    t.shorts(ifd1, 259, {6}).longs(ifd1, 513, {0}).longs(ifd1, 514, {0});
    if (thumbnail)
        t.shorts(ifd1, 274, {*thumbnail});
    t.link(ifd0, ifd1);
    return t;
}

using prop::exif::orientation_of;

TEST(ExifOrientation, ReadsThePhotosAndTheThumbnailsApart)
{
    const auto none = std::optional<std::uint16_t>();
    const struct {
        std::optional<std::uint16_t> photo, thumbnail;
        int read_photo, read_thumbnail, thumbnail_turn;
    } cases[] = {
        {6, 1, 6, 1, 1}, {1, 6, 1, 6, 6}, {8, none, 8, 0, 8}, {none, none, 0, 0, 1}, {9, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const auto read = prop::exif::read_orientations(camera_block(true, c.photo, c.thumbnail).build(true));
        EXPECT_EQ(read.photo, c.read_photo);
        EXPECT_EQ(read.thumbnail, c.read_thumbnail);
        EXPECT_EQ(read.thumbnail_or_photo(), c.thumbnail_turn);
        EXPECT_TRUE(read.has_thumbnail_directory);
    }
}

TEST(ExifOrientation, AnEntryThereChangesInPlace)
{
    for (const bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian ? "big endian" : "little endian");
        const bytes before = camera_block(big_endian, 6, 6).build();
        const auto after = prop::exif::with_orientation(before, orientation_of::thumbnail, 3, 65000);
        ASSERT_TRUE(after);
        ASSERT_EQ(after->size(), before.size());
        std::size_t changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            changed += (*after)[i] != before[i];
        EXPECT_EQ(changed, 1u) << "the low byte of the one value";
        const auto read = prop::exif::read_orientations(*after);
        EXPECT_EQ(read.photo, 6);
        EXPECT_EQ(read.thumbnail, 3);
    }
}

// A directory without an Orientation gets a copy of itself with one after
// the block: the old bytes stay where they were (only the link to the
// directory changes), and every entry reads back as it was.
TEST(ExifOrientation, AMissingEntryIsAddedMovingNothingElse)
{
    for (const bool big_endian : {false, true}) {
        for (const orientation_of which : {orientation_of::photo, orientation_of::thumbnail}) {
            SCOPED_TRACE(testing::Message() << "big endian " << big_endian << " thumbnail "
                                            << (which == orientation_of::thumbnail));
            const tiff_builder t = camera_block(big_endian, std::nullopt, std::nullopt);
            const bytes before = t.build();
            const auto after = prop::exif::with_orientation(before, which, 6, 65000);
            ASSERT_TRUE(after);
            ASSERT_GT(after->size(), before.size());
            const std::uint32_t link = which == orientation_of::photo
                                           ? 4
                                           : t.directory_offset(0) + 2 + 12 * 5;  // IFD0 holds five entries
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (i < link || i >= link + 4) {
                    ASSERT_EQ((*after)[i], before[i]) << "byte " << i;
                }
            }

            const auto read = prop::exif::read_orientations(*after);
            EXPECT_EQ(read.photo, which == orientation_of::photo ? 6 : 0);
            EXPECT_EQ(read.thumbnail, which == orientation_of::thumbnail ? 6 : 0);
            std::vector<entry_facts> expected = entries_of(before);
            const std::vector<std::uint8_t> six = big_endian ? std::vector<std::uint8_t>{0, 6}
                                                             : std::vector<std::uint8_t>{6, 0};
            // In tag order: after Model (272) in IFD0, after Compression
            // (259) in IFD1, whose thumbnail entries are not reported.
            const auto at = which == orientation_of::photo ? expected.begin() + 2 : expected.end();
            expected.insert(at, entry_facts{which == orientation_of::photo ? 0 : 3, 274, 3, six});
            EXPECT_EQ(entries_of(*after), expected);
        }
    }
}

TEST(ExifOrientation, RefusesWhatTheBlockCannotTake)
{
    const bytes camera = camera_block(false, std::nullopt, std::nullopt).build();
    EXPECT_FALSE(prop::exif::with_orientation(camera, orientation_of::photo, 6, camera.size() + 8))
        << "the segment would overflow";
    EXPECT_FALSE(prop::exif::with_orientation(camera, orientation_of::photo, 9, 65000)) << "no such orientation";

    tiff_builder lone;
    lone.add_directory();
    lone.ascii(0, 271, "Phone maker");
    EXPECT_FALSE(prop::exif::with_orientation(lone.build(), orientation_of::thumbnail, 6, 65000)) << "no IFD1";

    bytes cut = camera_block(false, 6, std::nullopt).build();
    cut.resize(20);  // IFD0's table runs past the end
    EXPECT_FALSE(prop::exif::with_orientation(cut, orientation_of::photo, 3, 65000));

    tiff_builder ascii_orientation;
    ascii_orientation.add_directory();
    ascii_orientation.ascii(0, 274, "6");
    EXPECT_FALSE(prop::exif::with_orientation(ascii_orientation.build(), orientation_of::photo, 3, 65000))
        << "an entry of another type is not guessed at";
}

}  // namespace
