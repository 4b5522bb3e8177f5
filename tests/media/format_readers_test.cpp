// tests/media/format_readers_test.cpp: the choice of reader by the file-type
// table and the Format property, on files.
#include "media/format_readers.h"

#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/image.h"
#include "metadata/photo_format.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "platform/process_io.h"
#include "support/exiftool.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Prepends the media fixture folder, so it serves only fixtures kept there; the photo and raw
// cases below build their own paths.
std::string fixture_bytes(const char* name)
{
    return test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/media/" + name);
}

// The fallback "(none)" lets a table row state that a property must be absent, and keeps that
// apart from a property that is present but empty.
std::string text_of(const prop::set& set, const prop::key* key) { return set.get_text(key, "(none)"); }

}  // namespace

TEST(FormatReaders, PicksTheReaderByExtensionAndStoresTheFormat)
{
    const test_support::temp_folder folder;
    struct file_case {
        const char* name;
        const char* fixture;
        bool done;
        const char* title;  // what the reader must find
    };
    // Each fixture's bytes are written under another name, so the name's extension decides the
    // reader while the bytes decide what it finds. The same id3v1.mp3 bytes give a title as
    // song.MP3 and nothing as song.ogg.
    const file_case cases[] = {
        {"song.MP3", "id3v1.mp3", true, "Old Title"},
        {"clip.Avi", "clip.avi", true, "AVI Title"},
        {"clip.m4v", "clip.mp4", true, "XMP Title"},
        {"clip.mov", "clip.mov", true, "MOV Title"},  // a QuickTime user-data text
        {"song.ogg", "id3v1.mp3", false, "(none)"},  // no reader of ours
        {"noextension", "id3v1.mp3", false, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const te::file_path path(folder.write(c.name, fixture_bytes(c.fixture)));
        prop::set set;
        pix::image cover;
        // With the container reader switched off, an extension without a reader of its own has
        // nothing to fall back on, so the ogg and extensionless rows must fail.
        EXPECT_EQ(te::read_file_metadata(path, cover, set, /*with_container=*/false).ok(), c.done);
        EXPECT_EQ(text_of(set, prop::title), c.title);
        const std::string name = c.name;
        const auto dot = name.rfind('.');
        // Format is the text after the last dot with its case kept: song.MP3 gives "MP3", and a
        // name without a dot gives "". It is checked on failing rows too, so song.ogg must still
        // store "ogg".
        EXPECT_EQ(std::string(set.get_text(prop::format, "")), dot == std::string::npos ? "" : name.substr(dot + 1));
    }
}

TEST(FormatReaders, EveryReaderHasItsRowInOrder)
{
    const auto rows = te::format_readers();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row's position must equal its id's numeric value, so a row inserted or moved without
        // the same change in the enum fails here.
        EXPECT_EQ(static_cast<std::size_t>(rows[i].id), i) << rows[i].name;
        EXPECT_NE(rows[i].read, nullptr) << rows[i].name;
    }
    // The expected row count comes from container being the last id. A reader added to both the
    // enum and the table after container makes this fail until the expression names the new last
    // one.
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(te::file_reader::container) + 1);
}

TEST(FormatReaders, VideoWithoutOwnReaderGoesToTheContainer)
{
    const test_support::temp_folder folder;
    // MP4 bytes under an mkv name: the extension leads to the container reader, which must cope
    // with content that does not match it. The duration found below shows that the content was
    // really read.
    const te::file_path path(folder.write("clip.mkv", fixture_bytes("clip.mp4")));
    prop::set set;
    pix::image cover;
    EXPECT_TRUE(te::read_file_metadata(path, cover, set));
    EXPECT_FALSE(set.is_null(prop::duration));
    EXPECT_EQ(text_of(set, prop::format), "mkv");
}

TEST(FormatReaders, UnreadableFilesGiveFalseAndStillTheFormat)
{
    const test_support::temp_folder folder;
    for (const char* name : {"missing.mp3", "missing.avi", "missing.mp4"}) {
        SCOPED_TRACE(name);
        prop::set set;
        pix::image cover;
        const auto read = te::read_file_metadata(te::file_path(folder / name), cover, set);
        // An assertion rather than an expectation, because the error text is looked at only once
        // the read is known to have failed.
        ASSERT_FALSE(read);
        EXPECT_EQ(read.text(), "the file cannot be read");
        // One entry, and the next line shows it is the format: a failed open leaves no other
        // property behind.
        EXPECT_EQ(set.size(), 1u);
        EXPECT_FALSE(set.is_null(prop::format));
    }
    // A file that exists but holds no bytes counts as read, unlike the missing files above.
    prop::set empty_set;
    pix::image cover;
    EXPECT_TRUE(te::read_file_metadata(te::file_path(folder.write("empty.avi", "")), cover, empty_set));
    EXPECT_TRUE(te::read_file_metadata(te::file_path(folder.write("empty.mp4", "")), cover, empty_set));
}

TEST(FormatReaders, FileReadersReadTheCover)
{
    prop::set set;
    pix::image cover;
    ASSERT_TRUE(te::read_file_metadata(te::file_path(std::string(TSV_FIXTURES_DIR) + "/media/id3v23.mp3"), cover, set));
    EXPECT_EQ(cover.format(), pix::format_jpeg);
    EXPECT_EQ(text_of(set, prop::genre), "Rock");
}

TEST(FormatReaders, ReadOnlyTheHeadOfALargeFile)
{
    // A photo's EXIF block and a raw file's directories lie in their first
    // few KB; 4 MB of picture data follow. Reading the metadata (a raw
    // file's through LibRaw too, which reads its first 64 KB) must not read
    // the picture data.
    const test_support::temp_folder folder;
    // 4 << 20 is 4,194,304 bytes. They go after the fixture's own bytes, so offsets inside the
    // fixture stay valid.
    const std::string picture_data(4 << 20, '\x55');
    const struct {
        const char* name;
        std::string fixture;
        // How many 68 KB allowances the limit below grants; the JPEG and TIFF rows leave it at 0.
        std::uint64_t blocks = 0;  // LibRaw's
    } cases[] = {
        {"photo.jpg", "/photos/camera.jpg"},
        {"photo.tif", "/photos/little-endian.tif"},
        {"camera.dng", "/raw/camera.dng", 1},
        {"camera.raf", "/raw/camera.raf", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string head = test_support::read_file(std::string(TSV_FIXTURES_DIR) + c.fixture);
        const te::file_path path(folder.write(c.name, head + picture_data));
        prop::set set;
        pix::image picture;
        // The counter covers the whole process, so only the difference counts. It is taken after
        // the fixture is loaded and the test file written, which keeps the test's own reading out
        // of the measurement.
        const std::uint64_t before = platform::process_io().read_call_bytes;
        EXPECT_TRUE(te::read_file_metadata(path, picture, set));
        // For the JPEG and TIFF the limit is the fixture's size plus 32,768 bytes; for the raw
        // files it is that size plus 32,768 + 69,632 = 102,400. Both lie far below the 4,194,304
        // appended bytes, so reading the picture data cannot pass.
        EXPECT_LT(platform::process_io().read_call_bytes - before, head.size() + 32 * 1024 + c.blocks * 68 * 1024);
        EXPECT_FALSE(set.is_null(prop::dimensions));
    }
}

// Raw files whose own EXIF names the camera otherwise than LibRaw does (a
// DNG's UniqueCameraModel, Canon's model without the make): the file's own
// name is shown, by the scan, the thumbnail and the loaded picture alike;
// the size is the sensor picture's, never the preview's in IFD 0.
TEST(RawCamera, TheFilesOwnModelAndTheSensorSize)
{
    struct raw_case {
        const char* name;
        const char* fixture;
        std::vector<std::string> tags;
        const char* make;
        const char* model;
    };
    // The DNG gets a UniqueCameraModel that differs from its Model, so taking the wrong one shows.
    // The CR2 is tagged "Canon EOS 5D Mark II" but expected as "EOS 5D Mark II", since the make is
    // dropped from the front of the model; its make comes from the fixture itself.
    const raw_case cases[] = {
        {"Dng", "camera.dng", {"-IFD0:Make=Apple", "-IFD0:Model=iPhone 12 Pro", "-UniqueCameraModel=iPhone13,3 back camera"},
         "Apple", "iPhone 12 Pro"},
        {"Cr2", "camera.cr2", {"-IFD0:Model=Canon EOS 5D Mark II"}, "Canon", "EOS 5D Mark II"},
    };
    for (const raw_case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::temp_folder folder;
        const std::string path = folder / c.fixture;
        folder.write(c.fixture, test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/raw/" + c.fixture));
        // Without -overwrite_original ExifTool would keep a second copy of the file beside the
        // edited one.
        std::vector<std::string> args{"-q", "-overwrite_original"};
        args.insert(args.end(), c.tags.begin(), c.tags.end());
        args.push_back(path);
        // If tagging failed, the checks below would run against the fixture's old names, so the
        // test stops here.
        ASSERT_EQ(test_support::exiftool(args).status, 0);
        prop::set scanned;
        pix::image picture;
        ASSERT_TRUE(te::read_file_metadata(te::file_path(path), picture, scanned));
        pix::codecs codecs;
        // Each route fills a set of its own, so a value found by one cannot hide its absence in
        // another.
        prop::set thumbnailed;
        ASSERT_TRUE(codecs.thumbnail(te::file_path(path), thumbnailed, {100, 100}));
        prop::set loaded;
        ASSERT_TRUE(codecs.load_image(te::file_path(path), loaded));
        for (const prop::set* set : {&scanned, &thumbnailed, &loaded}) {
            EXPECT_EQ(text_of(*set, prop::camera_manufacturer), c.make);
            EXPECT_EQ(text_of(*set, prop::camera), c.model);
            // The fallback {0, 0} differs from the expected pair, so a missing size fails as a
            // wrong one does.
            EXPECT_EQ(set->get_pair(prop::dimensions, {0, 0}), (std::pair{64, 48}));
        }
    }
}

// Raw files that are no TIFF: the photo reader finds nothing, LibRaw reads
// the camera and the sensor picture's size.
struct raw_container_case {
    const char* name;
    const char* make;
    const char* model;
};

class RawContainers : public testing::TestWithParam<raw_container_case> {};

TEST_P(RawContainers, GiveTheCameraAndSizeThroughLibRaw)
{
    const raw_container_case& c = GetParam();
    prop::set set;
    pix::image picture;
    const te::file_path path(std::string(TSV_FIXTURES_DIR) + "/raw/" + c.name);
    ASSERT_TRUE(te::read_file_metadata(path, picture, set));
    EXPECT_EQ(text_of(set, prop::camera_manufacturer), c.make);
    EXPECT_EQ(text_of(set, prop::camera), c.model);
    EXPECT_EQ(set.get_pair(prop::dimensions, {0, 0}), (std::pair{64, 48}));
}

// Every name must start with "camera.", because the test names below are cut from what follows it.
const raw_container_case raw_container_cases[] = {
    {"camera.raf", "Fujifilm", "X-T1"},
    {"camera.cr3", "Canon", "EOS R"},
    {"camera.mrw", "Minolta", "DiMAGE A2"},
};

// Dropping the first 7 characters turns "camera.raf" into "raf". GoogleTest accepts only letters,
// digits and underscores in these names, so the dot has to go, and they must be unique, so each
// extension can appear once.
INSTANTIATE_TEST_SUITE_P(Formats, RawContainers, testing::ValuesIn(raw_container_cases),
                         [](const auto& info) { return std::string(info.param.name).substr(7); });
