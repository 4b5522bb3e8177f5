// Tests of camera raw files through LibRaw, on the DNG samples of
// tests/fixtures/raw (a 64 x 48 sensor picture, bright left and dark right,
// with a JPEG preview that is red left and blue right): properties, the
// thumbnail from the preview, the picture from the preview or developed
// from the sensor data, and files LibRaw refuses (a crafted one among them
// that it would read for minutes).
#include "media/raw_reader.h"

#include "media/codecs.h"
#include "metadata/byte_source.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace {

te::blob raw_fixture(const std::string& name)
{
    return test_pictures::blob_of(test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/raw/" + name));
}

TEST(RawReader, PropertiesOfTheSensorPicture)
{
    const struct {
        const char* name;
        int orientation;  // 0: none stored
    } cases[] = {
        {"camera.dng", 0},
        {"camera-turned.dng", 6},
        {"camera-large.dng", 0},  // a preview larger than the sensor picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const te::blob bytes = raw_fixture(c.name);
        prop::set set;
        ASSERT_TRUE(pix::raw::read_properties(pix::const_buffer(bytes), set));
        EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{64, 48}));
        EXPECT_EQ(set.get_int(prop::orientation, 0), c.orientation);
        EXPECT_STREQ(set.get_text(prop::format, ""), "RGBG");
        EXPECT_STREQ(set.get_text(prop::camera_manufacturer, ""), "Tessa");
        EXPECT_STREQ(set.get_text(prop::camera, ""), "Fixture One");
        EXPECT_STREQ(set.get_text(prop::artist, ""), "Ada Lens");  // trimmed
        EXPECT_TRUE(set.is_null(prop::comment));  // no description: stored empty
        const auto created = set.get_date(prop::created, {}).to_civil();
        ASSERT_TRUE(created.has_value());  // LibRaw reads the time as local time: only the day is sure
        EXPECT_EQ(created->year, 2021);
        EXPECT_EQ(created->month, 5);
    }
}

TEST(RawReader, FlipCodesBecomeOrientations)
{
    // LibRaw reads EXIF orientation o as flip "50132467"[o & 7].
    const int cases[][2] = {{0, 0}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, 8}, {6, 6}, {7, 7}, {8, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(pix::raw::orientation_of_flip(c[0]), c[1]) << "flip " << c[0];
}

TEST(RawReader, ThumbnailIsThePreviewFitted)
{
    const struct {
        const char* name;
        pix::sizei want;
    } cases[] = {
        {"camera.dng", {160, 120}},
        {"camera-turned.dng", {160, 120}},  // as stored; the orientation turns it on display
        {"camera-large.dng", {300, 200}},
        {"camera-bitmap.dng", {40, 30}},  // an uncompressed preview
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const te::blob bytes = raw_fixture(k.name);
        pix::surface out;
        prop::set set;
        ASSERT_TRUE(c.raw_thumbnail(pix::const_buffer(bytes), out, set, {300, 300}));
        EXPECT_EQ(out.width, k.want.cx);
        EXPECT_EQ(out.height, k.want.cy);
        const auto left = test_pictures::pixel(out, 2, out.height / 2);
        const auto right = test_pictures::pixel(out, out.width - 3, out.height / 2);
        EXPECT_GT(left[2], 180);  // red
        EXPECT_GT(right[0], 180);  // blue
        EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{64, 48}));
    }
}

TEST(RawReader, PictureIsALargePreviewElseDeveloped)
{
    const struct {
        const char* name;
        bool full;
        pix::sizei want;
        bool developed;
    } cases[] = {
        {"camera-large.dng", false, {1616, 1080}, false},
        {"camera-large.dng", true, {64, 48}, true},
        {"camera.dng", false, {64, 48}, true},  // a small preview is not enough
        {"camera-turned.dng", false, {64, 48}, true},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name) + (k.full ? " full" : ""));
        const te::blob bytes = raw_fixture(k.name);
        pix::image picture;
        prop::set set;
        ASSERT_TRUE(c.load_raw(pix::const_buffer(bytes), picture, set, k.full));
        EXPECT_EQ(picture.format(), pix::format_jpeg);
        EXPECT_EQ(picture.width(), static_cast<std::uint32_t>(k.want.cx));
        EXPECT_EQ(picture.height(), static_cast<std::uint32_t>(k.want.cy));
        const pix::surface s = c.image_to_surface(picture);
        ASSERT_TRUE(s.is_valid());
        const auto left = test_pictures::pixel(s, 2, s.height / 2);
        const auto right = test_pictures::pixel(s, s.width - 3, s.height / 2);
        if (k.developed) {
            // The sensor's bright left half and dark right half.
            EXPECT_GT(left[1], right[1] + 60);
            EXPECT_GT(left[2], right[2] + 60);
        } else {
            EXPECT_GT(left[2], 180);
            EXPECT_GT(right[0], 180);
        }
    }
}

// A source over bytes in memory that counts the bytes read from it.
class counting_source final : public te::byte_source_i {
public:
    explicit counting_source(const te::blob& bytes) : m_bytes(std::span(bytes.data(), bytes.size())) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        m_read += out.size();
        return m_bytes.read(offset, out);
    }
    std::uint64_t bytes_read() const { return m_read; }

private:
    te::memory_source m_bytes;
    mutable std::uint64_t m_read = 0;
};

TEST(RawReader, ThumbnailFromASourceReadsOnlyWhereLibRawSeeks)
{
    // The same thumbnail as from the bytes in memory, without reading the
    // sensor data: the file's bytes are read at most once over.
    pix::codecs c;
    for (const char* name : {"camera.dng", "camera-turned.dng", "camera-large.dng", "camera-bitmap.dng",
                             "camera.raf", "camera.mrw"}) {
        SCOPED_TRACE(name);
        const te::blob bytes = raw_fixture(name);
        pix::surface memory_thumbnail;
        pix::surface source_thumbnail;
        prop::set from_memory;
        prop::set from_source;
        const counting_source source(bytes);
        const bool made = c.raw_thumbnail(pix::const_buffer(bytes), memory_thumbnail, from_memory, {300, 300});
        EXPECT_EQ(c.raw_thumbnail(source, source_thumbnail, from_source, {300, 300}), made);
        EXPECT_EQ(from_source, from_memory);
        EXPECT_EQ(source_thumbnail.width, memory_thumbnail.width);
        EXPECT_TRUE(std::equal(source_thumbnail.pixels.data(),
                               source_thumbnail.pixels.data() + source_thumbnail.pixels.size(),
                               memory_thumbnail.pixels.data(),
                               memory_thumbnail.pixels.data() + memory_thumbnail.pixels.size()));
        EXPECT_LE(source.bytes_read(), bytes.size());
    }
}

TEST(RawReader, RefusedFilesChangeNothing)
{
    const te::blob whole = raw_fixture("camera.dng");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Empty", ""},
        {"Junk", "0123456789abcdef"},
        {"JpegHeaderOnly", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(60, 'x')},
        {"DngHeaderOnly", std::string(reinterpret_cast<const char*>(whole.data()), 16)},
        // A Phase One directory that loops LibRaw's parser for minutes
        // unless the reads it may make are bounded.
        {"EndlessPhaseOneDirectory", test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/raw/phase-one-loop.nef")},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const te::blob bytes = test_pictures::blob_of(k.bytes);
        prop::set set;
        pix::surface out;
        pix::image picture;
        EXPECT_FALSE(pix::raw::read_properties(pix::const_buffer(bytes), set));
        EXPECT_FALSE(c.raw_thumbnail(pix::const_buffer(bytes), out, set, {300, 300}));
        EXPECT_FALSE(c.load_raw(pix::const_buffer(bytes), picture, set, true));
        EXPECT_TRUE(set.empty());
        EXPECT_FALSE(out.is_valid());
        EXPECT_FALSE(picture.is_complete());
    }
}

}  // namespace
