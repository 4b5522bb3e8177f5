// tests/views/edit_saving_test.cpp: the photo editor's save job on sample
// files: a cropped PNG saved over itself keeps its untouched backup (and a
// second save keeps the first backup), a failing disk leaves the folder
// exactly as it was, a Photoshop crop becomes a JPEG beside it without
// replacing another file, and metadata saved as another file lands in the
// copy only.
#include "views/edit_save.h"

#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using test_support::read_file;
using test_support::temp_folder;

// The tests write over their file, so each works on a copy in its own temporary folder. copy_file
// without options throws when the target exists, so a name can be used once per folder.
std::string copy_fixture(const temp_folder& dir, const std::string& fixture, const std::string& name)
{
    std::filesystem::copy_file(TSV_FIXTURES_DIR + "/" + fixture, dir / name);
    return dir / name;
}

// A crop of the left half of a picture of `size`.
pix::image_edits left_half(pix::sizei size)
{
    // Halving is integer division: 32 x 24 gives a 16 x 24 crop, while a width of 7 would give 3.
    pix::image_edits e;
    e.quad = pix::quadd::of_size(size.cx / 2, size.cy);
    return e;
}

// Source and destination are one path, so a save with this request overwrites the file it reads.
// The size is taken on the caller's word and not read from the file, so it has to match what is on
// disk at that moment.
te::save_request crop_request(const std::string& path, pix::sizei size, pix::image_edits edits)
{
    te::save_request q;
    q.source = q.destination = te::file_path(path);
    q.edits = edits;
    q.has_picture = true;
    q.picture_size = size;
    return q;
}

// Decodes the saved file afresh instead of relying on what the save reported. A file that does not
// decode gives the empty size, which fails the comparison in the test rather than dereferencing a
// null picture.
pix::sizei size_of(const std::string& path)
{
    pix::codecs c;
    prop::set set;
    const auto picture = c.load_image(te::file_path(path), set);
    if (!picture)
        return {};
    return {int(picture->width()), int(picture->height())};
}

// The scan's result is dropped, so an unreadable file and a missing title both come back as "".
// Callers therefore compare with a title that is not empty.
std::string title_of(const std::string& path)
{
    pix::codecs c;
    pix::image picture;
    prop::set set;
    (void)c.scan_metadata(te::file_path(path), picture, set);
    return set.get_text(prop::title, "");
}

TEST(EditSaving, CroppedPngInPlaceKeepsTheFirstBackup)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "writes/photo.png", "photo.png");
    const std::string original = read_file(path);

    const platform::result<void> first = te::run_save(crop_request(path, {32, 24}, left_half({32, 24})));
    ASSERT_TRUE(first.ok()) << first.text();
    EXPECT_EQ(read_file(dir / "photo.original.png"), original);
    EXPECT_EQ(size_of(path), (pix::sizei{16, 24}));

    // The first save left 16 x 24 on disk, so that is the size to pass now; the left half of it is
    // 8 x 24.
    const platform::result<void> second = te::run_save(crop_request(path, {16, 24}, left_half({16, 24})));
    ASSERT_TRUE(second.ok()) << second.text();
    // Still the bytes read before the first save: a backup made again here would hold the 16 pixel
    // wide crop and the full picture would be lost.
    EXPECT_EQ(read_file(dir / "photo.original.png"), original);
    EXPECT_EQ(size_of(path), (pix::sizei{8, 24}));
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(EditSaving, NoBackupWhenSwitchedOffOrOnlyMetadataChanges)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "writes/photo.png", "photo.png");
    te::save_request off = crop_request(path, {32, 24}, left_half({32, 24}));
    off.create_originals = false;
    ASSERT_TRUE(te::run_save(off).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "photo.original.png"));

    // Works on the file the first save cropped, hence 16 x 24. The quad is then set to that whole
    // area, which counts as no crop and leaves the title as the only change.
    te::save_request metadata = crop_request(path, {16, 24}, {});
    metadata.edits.quad = pix::quadd::of_size(16, 24);
    metadata.metadata.values.set_string(prop::title, "Pier");
    EXPECT_FALSE(te::renders_picture(metadata));
    const platform::result<void> r = te::run_save(metadata);
    ASSERT_TRUE(r.ok()) << r.text();
    EXPECT_FALSE(std::filesystem::exists(dir / "photo.original.png"));
    EXPECT_EQ(title_of(path), "Pier");
}

class EditSavingFaults : public testing::TestWithParam<test_support::write_fault_case> {};

// The request changes both the pixels and the title, so each fault strikes a save that has both
// kinds of work to do.
TEST_P(EditSavingFaults, LeaveTheFolderAsItWas)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "writes/photo.jpg", "photo.jpg");
    te::save_request q = crop_request(path, {32, 24}, left_half({32, 24}));
    q.metadata.values.set_string(prop::title, "Pier");
    // The save goes through the file system handed to the lambda, which is where the fault is
    // planted; the returned bool tells the helper whether the save claimed success.
    test_support::expect_fault_leaves_folder(dir.path(), GetParam(), 0,
                                             [&](platform::write_fs_i& fs) { return te::run_save(q, fs).ok(); });
}

INSTANTIATE_TEST_SUITE_P(Faults, EditSavingFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

TEST(EditSaving, FailedSaveReportsWhy)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "writes/photo.jpg", "photo.jpg");
    platform::faulty_write_fs fs(platform::write_fault::rename_refused);
    const platform::result<void> r = te::run_save(crop_request(path, {32, 24}, left_half({32, 24})), fs);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.text().empty());
}

TEST(EditSaving, PhotoshopCropIsWrittenAsJpegBeside)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "psd/rgb-packbits.psd", "poster.psd");
    const std::string original = read_file(path);
    const te::file_path source(path);
    EXPECT_FALSE(te::can_take_picture_edits(source));

    // The picture is 7 wide and 7 / 2 would give 3, so the helper gets 8 to make the crop 4 x 4,
    // the size expected of the JPEG.
    te::save_request q = crop_request(path, {7, 4}, left_half({8, 4}));
    q.destination = te::jpeg_beside(source);
    EXPECT_EQ(q.destination.str(), dir / "poster.jpg");
    const platform::result<void> r = te::run_save(q);
    ASSERT_TRUE(r.ok()) << r.text();
    EXPECT_EQ(read_file(path), original);
    // FF D8 opens every JPEG stream, so this checks the format written and not just the file's
    // name.
    EXPECT_EQ(read_file(dir / "poster.jpg").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(size_of(dir / "poster.jpg"), (pix::sizei{4, 4}));
    EXPECT_FALSE(std::filesystem::exists(dir / "poster.original.psd"));

    // Another file already named so is never replaced.
    EXPECT_EQ(te::jpeg_beside(source).str(), dir / "poster (2).jpg");
}

TEST(EditSaving, MetadataSavedAsAnotherFileLandsInTheCopyOnly)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "writes/photo.jpg", "photo.jpg");
    const std::string original = read_file(path);
    te::save_request q;
    q.source = te::file_path(path);
    q.destination = te::file_path(dir / "copy.jpg");
    q.has_picture = true;
    q.picture_size = {32, 24};
    q.edits.quad = pix::quadd::of_size(32, 24);
    q.metadata.values.set_string(prop::title, "Lighthouse");
    const platform::result<void> r = te::run_save(q);
    ASSERT_TRUE(r.ok()) << r.text();
    EXPECT_EQ(read_file(path), original);
    EXPECT_EQ(title_of(dir / "copy.jpg"), "Lighthouse");
    EXPECT_EQ(size_of(dir / "copy.jpg"), (pix::sizei{32, 24}));
    // The photo and its copy: no backup is made, since the source is not overwritten, and no
    // temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// The marker goes before the last extension only, whose case is kept, and at the end of a name
// that has none.
TEST(EditSaving, BackupNameKeepsTheExtension)
{
    struct name_case { const char* source; const char* backup; };
    const name_case cases[] = {
        {"/p/photo.jpg", "/p/photo.original.jpg"},
        {"/p/a.b.PNG", "/p/a.b.original.PNG"},
        {"/p/noext", "/p/noext.original"},
    };
    for (const name_case& c : cases)
        EXPECT_EQ(te::backup_path_of(te::file_path(c.source)).str(), c.backup) << c.source;
}

}  // namespace
