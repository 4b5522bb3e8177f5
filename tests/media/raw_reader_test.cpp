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
#include "metadata/raw_previews.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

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
        prop::set set;
        const auto made = c.raw_thumbnail(pix::const_buffer(bytes), set, {300, 300});
        ASSERT_TRUE(made) << made.text();
        const pix::surface& out = *made;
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
        prop::set set;
        const auto loaded = c.load_raw(pix::const_buffer(bytes), set, k.full);
        ASSERT_TRUE(loaded) << loaded.text();
        const pix::image& picture = *loaded;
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

// One codecs set keeps its LibRaw reader from file to file; nothing of a
// file (its properties, preview, sensor data, a refusal) may reach the next:
// each step's result equals that of a set made for it alone.
TEST(RawReader, OneSetReadsFileAfterFileAsFreshSetsDo)
{
    enum class step { thumbnail, preview_picture, developed_picture };
    const struct {
        const char* name;  // nullptr: junk bytes
        step what;
        bool works;
    } steps[] = {
        {"camera-large.dng", step::developed_picture, true},
        {"camera.dng", step::thumbnail, true},
        {nullptr, step::thumbnail, false},
        {"camera-turned.dng", step::thumbnail, true},
        {"camera-large.dng", step::preview_picture, true},
        {nullptr, step::developed_picture, false},
        {"camera-bitmap.dng", step::thumbnail, true},
        {"camera.dng", step::developed_picture, true},
        {"camera-previews.dng", step::thumbnail, true},
    };
    const auto run = [](pix::codecs& c, const te::blob& bytes, step what, prop::set& set, te::blob& result) {
        if (what == step::thumbnail) {
            const te::memory_source source(std::span(bytes.data(), bytes.size()));
            const auto out = c.raw_thumbnail(source, set, {200, 200});
            if (!out)
                return false;
            result.assign(out->pixels.data(), static_cast<std::uint32_t>(out->stride) * out->height);
            return out->is_valid();
        }
        const auto picture = c.load_raw(pix::const_buffer(bytes), set, what == step::developed_picture);
        if (!picture)
            return false;
        result = picture->bytes();
        return picture->is_complete();
    };
    pix::codecs shared;
    for (const auto& k : steps) {
        SCOPED_TRACE(std::string(k.name ? k.name : "junk") + " step " + std::to_string(static_cast<int>(k.what)));
        const te::blob bytes = k.name ? raw_fixture(k.name) : test_pictures::blob_of("junk that is no raw file");
        prop::set shared_set;
        prop::set fresh_set;
        te::blob shared_result;
        te::blob fresh_result;
        pix::codecs fresh;
        EXPECT_EQ(run(shared, bytes, k.what, shared_set, shared_result), k.works);
        EXPECT_EQ(run(fresh, bytes, k.what, fresh_set, fresh_result), k.works);
        ASSERT_EQ(shared_result.size(), fresh_result.size());
        EXPECT_TRUE(std::equal(shared_result.data(), shared_result.data() + shared_result.size(), fresh_result.data()));
        EXPECT_EQ(shared_set.get_pair(prop::dimensions, {0, 0}), fresh_set.get_pair(prop::dimensions, {0, 0}));
        EXPECT_EQ(shared_set.get_int(prop::orientation, 0), fresh_set.get_int(prop::orientation, 0));
        EXPECT_STREQ(shared_set.get_text(prop::camera, ""), fresh_set.get_text(prop::camera, ""));
    }
}

// The bytes a surface's picture defines, row by row: each pixel's colour,
// and its alpha only when the surface has alpha. The rest (the padding
// after each row, the spare bytes after the last, the fourth byte of a
// pixel without alpha) is whatever the allocation held, so two equal
// pictures may differ there.
std::vector<std::uint8_t> defined_bytes(const pix::surface& s)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < s.height; ++y) {
        const std::uint8_t* p = s.row(y);
        for (int x = 0; x < s.width; ++x, p += 4)
            out.insert(out.end(), p, p + (s.has_alpha ? 4 : 3));
    }
    return out;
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
    // sensor data: LibRaw's reads come from the file's first 64 KB (all of
    // each of these small files) and blocks after it, each read once, and
    // the walk of the directories reads them and the preview it takes
    // besides.
    pix::codecs c;
    for (const char* name : {"camera.dng", "camera-turned.dng", "camera-large.dng", "camera-bitmap.dng",
                             "camera-previews.dng", "camera.cr2", "camera.raf", "camera.mrw"}) {
        SCOPED_TRACE(name);
        const te::blob bytes = raw_fixture(name);
        prop::set from_memory;
        prop::set from_source;
        const counting_source source(bytes);
        te::raw_preview used;
        const auto from_bytes = c.raw_thumbnail(pix::const_buffer(bytes), from_memory, {300, 300});
        const auto from_file = c.raw_thumbnail(source, from_source, {300, 300}, &used);
        EXPECT_EQ(from_file.ok(), from_bytes.ok());
        const pix::surface memory_thumbnail = from_bytes ? *from_bytes : pix::surface();
        const pix::surface source_thumbnail = from_file ? *from_file : pix::surface();
        EXPECT_EQ(from_source, from_memory);
        EXPECT_EQ(source_thumbnail.width, memory_thumbnail.width);
        EXPECT_EQ(source_thumbnail.has_alpha, memory_thumbnail.has_alpha);
        EXPECT_TRUE(defined_bytes(source_thumbnail) == defined_bytes(memory_thumbnail));
        EXPECT_LE(source.bytes_read(), bytes.size() + used.byte_count() + 1024);
    }
}

TEST(RawReader, PropertiesFromASourceAreThoseFromMemoryWithoutTheSensorData)
{
    // Every sample, whole and followed by 1 MB that stand for a large
    // sensor picture: LibRaw reads the first 64 KB and blocks of 16 KB
    // where its directories lie, never the 1 MB.
    const std::string padding(1 << 20, '\x55');
    for (const char* name : {"camera.dng", "camera-turned.dng", "camera-large.dng", "camera-bitmap.dng",
                             "camera-previews.dng", "camera.cr2", "camera.cr3", "camera.raf", "camera.mrw",
                             "phase-one-loop.nef"}) {
        const te::blob whole = raw_fixture(name);
        const std::string head(reinterpret_cast<const char*>(whole.data()), whole.size());
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(std::string(name) + (padded ? " padded" : ""));
            const te::blob bytes = test_pictures::blob_of(padded ? head + padding : head);
            prop::set from_memory;
            prop::set from_source;
            const counting_source source(bytes);
            EXPECT_EQ(pix::raw::read_properties(source, from_source).ok(),
                      pix::raw::read_properties(pix::const_buffer(bytes), from_memory).ok());
            EXPECT_EQ(from_source, from_memory);
            EXPECT_LE(source.bytes_read(), std::max<std::uint64_t>(whole.size(), 128 * 1024));
        }
    }
}

// A preview as the tests name it: "jpeg 320x240", "rgb 80x60".
std::string raw_preview_name(const te::raw_preview& p)
{
    return std::string(p.kind == te::raw_preview::coding::jpeg ? "jpeg " : "rgb ") + std::to_string(p.width) + "x"
           + std::to_string(p.height);
}

std::vector<std::string> raw_preview_names(const te::blob& bytes)
{
    std::vector<std::string> names;
    for (const te::raw_preview& p : te::find_raw_previews(te::memory_source(std::span(bytes.data(), bytes.size()))))
        names.push_back(raw_preview_name(p));
    return names;
}

TEST(RawReader, DirectoriesNameEveryPreviewButNeverTheSensorData)
{
    const struct {
        const char* name;
        std::vector<std::string> previews;
    } cases[] = {
        {"camera-previews.dng", {"rgb 80x60", "jpeg 320x240"}},  // IFD 0, then the second SubIFD
        {"camera.dng", {"jpeg 160x120"}},  // the sensor picture in IFD 0
        {"camera-large.dng", {"jpeg 1616x1080"}},
        {"camera-bitmap.dng", {"rgb 40x30"}},
        {"camera.cr2", {"jpeg 160x120"}},  // its sensor data is a 12-bit lossless JPEG
        {"camera.raf", {}},  // no TIFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(raw_preview_names(raw_fixture(c.name)), c.previews) << c.name;
}

TEST(RawReader, ThumbnailReadsTheSmallestPreviewThatReachesTheBox)
{
    const struct {
        const char* name;
        pix::sizei box;
        const char* used;  // "": LibRaw's preview
        pix::sizei want;
    } cases[] = {
        {"camera-previews.dng", {64, 64}, "rgb 80x60", {64, 48}},
        {"camera-previews.dng", {80, 80}, "rgb 80x60", {80, 60}},  // as wide as the box: not enlarged
        {"camera-previews.dng", {200, 200}, "jpeg 320x240", {200, 150}},
        {"camera-previews.dng", {400, 400}, "", {320, 240}},  // none reaches it: LibRaw's largest
        {"camera.cr2", {100, 100}, "jpeg 160x120", {100, 75}},
        {"camera.dng", {300, 300}, "", {160, 120}},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " in " + std::to_string(k.box.cx));
        const te::blob bytes = raw_fixture(k.name);
        const te::memory_source source(std::span(bytes.data(), bytes.size()));
        prop::set set;
        te::raw_preview used;
        const auto made = c.raw_thumbnail(source, set, k.box, &used);
        ASSERT_TRUE(made) << made.text();
        const pix::surface& out = *made;
        EXPECT_EQ(used.width == 0 ? std::string() : raw_preview_name(used), k.used);
        EXPECT_EQ(out.width, k.want.cx);
        EXPECT_EQ(out.height, k.want.cy);
        EXPECT_GT(test_pictures::pixel(out, 2, out.height / 2)[2], 180);  // red
        EXPECT_GT(test_pictures::pixel(out, out.width - 3, out.height / 2)[0], 180);  // blue
        EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{64, 48}));
    }
}

// The offset in `bytes` (a little-endian TIFF) of the value field of the
// entry `tag` in the directory at `directory`.
std::size_t raw_entry_value(const te::blob& bytes, std::uint32_t directory, std::uint16_t tag)
{
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes.data()[at] | bytes.data()[at + 1] << 8); };
    for (std::size_t i = 0, count = u16(directory); i < count; ++i)
        if (const std::size_t entry = directory + 2 + 12 * i; u16(entry) == tag)
            return entry + 8;
    ADD_FAILURE() << "no entry " << tag;
    return 0;
}

std::uint32_t raw_u32(const te::blob& bytes, std::size_t at)
{
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    return n;
}

void raw_set_u32(te::blob& bytes, std::size_t at, std::uint32_t n)
{
    std::memcpy(bytes.data() + at, &n, 4);
}

TEST(RawReader, DamagedPreviewsAreSkippedOrLeftToLibRaw)
{
    // camera-previews.dng with one of its directories damaged; the walk
    // reports only previews whose bytes lie in the file and look right,
    // and a thumbnail either comes from what is left or fails cleanly.
    const te::blob original = raw_fixture("camera-previews.dng");
    const std::uint32_t ifd0 = raw_u32(original, 4);
    const std::uint32_t sub_ifds = raw_u32(original, raw_entry_value(original, ifd0, 0x14A));
    const std::uint32_t jpeg_ifd = raw_u32(original, sub_ifds + 4);
    const std::uint32_t sensor_strip = raw_u32(original, raw_entry_value(original, raw_u32(original, sub_ifds), 0x111));
    const std::uint32_t size = original.size();
    const struct {
        const char* name;
        std::uint32_t directory;
        std::uint16_t tag;
        std::uint32_t value;
        std::vector<std::string> previews;
    } cases[] = {
        {"JpegPastTheEnd", jpeg_ifd, 0x111, size - 100, {"rgb 80x60"}},
        {"JpegLengthPastTheEnd", jpeg_ifd, 0x117, 0xFFFFFFF0, {"rgb 80x60"}},
        {"JpegAtTheSensorData", jpeg_ifd, 0x111, sensor_strip, {"rgb 80x60"}},
        {"JpegCutShort", jpeg_ifd, 0x117, 200, {"rgb 80x60", "jpeg 320x240"}},  // its header is whole
        {"RgbStripTooShort", ifd0, 0x117, 80 * 60 * 3 - 1, {"jpeg 320x240"}},
        {"RgbTallerThanItsStrip", ifd0, 0x101, 61, {"jpeg 320x240"}},
        {"SubIfdIsIfd0", 0, 0, ifd0, {"rgb 80x60"}},  // both SubIFD offsets point back
        {"NextDirectoryIsIfd0", 0, 1, ifd0, {"rgb 80x60", "jpeg 320x240"}},
    };
    pix::codecs c;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        te::blob bytes;
        bytes.assign(original.data(), original.size());
        if (k.directory != 0) {
            raw_set_u32(bytes, raw_entry_value(bytes, k.directory, k.tag), k.value);
        } else if (k.tag == 0) {
            raw_set_u32(bytes, sub_ifds, k.value);
            raw_set_u32(bytes, sub_ifds + 4, k.value);
        } else {
            const std::size_t entries = bytes.data()[ifd0] | bytes.data()[ifd0 + 1] << 8;
            raw_set_u32(bytes, ifd0 + 2 + 12 * entries, k.value);
        }
        EXPECT_EQ(raw_preview_names(bytes), k.previews);
        for (const pix::sizei box : {pix::sizei{64, 64}, pix::sizei{200, 200}}) {
            prop::set set;
            te::raw_preview used;
            const te::memory_source source(std::span(bytes.data(), bytes.size()));
            if (const auto out = c.raw_thumbnail(source, set, box, &used)) {
                EXPECT_LE(out->width, box.cx);
                EXPECT_LE(out->height, box.cy);
            }
        }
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
        EXPECT_FALSE(pix::raw::read_properties(pix::const_buffer(bytes), set));
        EXPECT_FALSE(pix::raw::read_properties(te::memory_source(std::span(bytes.data(), bytes.size())), set));
        EXPECT_FALSE(c.raw_thumbnail(pix::const_buffer(bytes), set, {300, 300}));
        const auto picture = c.load_raw(pix::const_buffer(bytes), set, true);
        ASSERT_FALSE(picture);
        EXPECT_EQ(picture.text(), "LibRaw: the bytes are no camera raw file it knows");
        EXPECT_TRUE(set.empty());
    }
}

}  // namespace
