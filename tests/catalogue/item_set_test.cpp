// Item sets: the capability checks with their messages, the file lists with
// sidecars, duplicates, dates, thumbnails, the option counts and the hand-off
// to a disc burning program.
#include "catalogue/cloud_item_info.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "platform/application_registry.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace {

// The record is filled in by hand, so the paths in these tests name no files on disk. Dates stay
// at the record's defaults; a test that needs them sets them on the item.
std::shared_ptr<te::file_item> set_file(const std::string& path, std::uint32_t attributes = 0, std::uint64_t size = 10)
{
    te::listed_file record;
    record.path = te::file_path(path);
    record.attributes = attributes;
    record.size = size;
    return std::make_shared<te::file_item>(record);
}

std::shared_ptr<te::file_item> read_only(const std::string& path)
{
    return set_file(path, platform::attribute_read_only);
}

// The account and id are the same on every call and only the name differs, so a test that needs
// two distinct cloud items has to vary the id too.
std::shared_ptr<te::file_item> cloud(const char* name)
{
    te::cloud_item_info info;
    info.account_id = "acct";
    info.id = "id1";
    info.properties.set_string(prop::file_name, name);
    return std::make_shared<te::file_item>(info);
}

std::shared_ptr<te::folder_item> set_folder(const std::string& path)
{
    te::listed_folder record;
    record.folder = te::folder_path(path);
    return std::make_shared<te::folder_item>(record);
}

// One value for each call made in AllowOrExplain, since the three methods take different
// arguments. A new value also needs a case in that switch, or the test would judge a result that
// no check has filled in.
enum class check { modify, modify_with_folders, process_photos, process_media, process_all_no_folders, images };

// The message is compared as a whole, line breaks included, and is empty when the check allows the
// set. The name becomes part of the gtest name, so it must be unique and made of letters and
// digits.
struct capability_case {
    const char* name;
    check which;
    std::vector<std::shared_ptr<te::file_item>> files;
    std::vector<std::shared_ptr<te::folder_item>> folders;
    bool allowed;
    const char* message;
};

// Some rows pin down which reason wins or how an empty set is treated. In CloudBeforeReadOnly the
// cloud item is reported although the read-only file stands first. In ThreeReadOnly the first file
// is named and the rest counted, 3 - 1 = 2. An empty set is refused by can_modify and
// can_modify_images, each with its own text, but passes can_process.
std::vector<capability_case> capability_cases()
{
    return {
        {"EmptySetModify", check::modify, {}, {}, false, "No items are selected"},
        {"WritableFiles", check::modify, {set_file("/a/a.jpg"), set_file("/a/b.txt")}, {}, true, ""},
        {"OneReadOnly", check::modify, {read_only("/a/a.jpg")}, {}, false, "a.jpg is readonly."},
        {"ThreeReadOnly", check::modify, {read_only("/a/a.jpg"), read_only("/a/b.jpg"), read_only("/a/c.jpg")}, {},
         false, "a.jpg and 2 other items are readonly."},
        {"CloudBeforeReadOnly", check::modify, {read_only("/a/a.jpg"), cloud("c.jpg")}, {}, false,
         "c.jpg is in the cloud.\n\nTessavorin cannot modify cloud items."},
        {"FoldersRefused", check::modify, {set_file("/a/a.jpg")}, {set_folder("/a/b")}, false,
         "Tessavorin cannot modify folders."},
        {"FoldersAllowed", check::modify_with_folders, {}, {set_folder("/a/b")}, true, ""},
        {"ProcessEmptyPasses", check::process_photos, {}, {}, true, ""},
        {"ProcessPhotosRefusesVideo", check::process_photos, {set_file("/a/p.jpg"), set_file("/a/v.mp4")}, {}, false,
         "v.mp4 is not supported."},
        {"ProcessMediaTakesVideo", check::process_media, {set_file("/a/p.jpg"), set_file("/a/v.mp4")}, {}, true, ""},
        {"ProcessCloud", check::process_all_no_folders, {cloud("c.jpg")}, {}, false,
         "c.jpg is in the cloud.\n\nTessavorin cannot print cloud items."},
        {"ProcessFolders", check::process_all_no_folders, {}, {set_folder("/a/b")}, false,
         "Tessavorin cannot print folders."},
        {"ImagesBmp", check::images, {set_file("/a/scan.bmp")}, {}, false,
         "scan.bmp is not supported.\n\nTessavorin can only modify JPG, TIF, GIF and PNG image files."},
        {"ImagesReadOnly", check::images, {read_only("/a/a.JPEG")}, {}, false, "a.JPEG is readonly."},
        {"ImagesFolders", check::images, {set_file("/a/a.png")}, {set_folder("/a/b")}, false,
         "Tessavorin cannot modify folders."},
        {"ImagesNone", check::images, {}, {}, false, "No files are selected"},
        {"ImagesFine", check::images, {set_file("/a/a.tif"), set_file("/a/b.GIF"), set_file("/a/c.jpe")}, {}, true, ""},
    };
}

class Capabilities : public testing::TestWithParam<capability_case> {};

TEST_P(Capabilities, AllowOrExplain)
{
    const capability_case& c = GetParam();
    te::item_set set;
    set.files = c.files;
    set.folders = c.folders;
    platform::result<void> allowed;
    // The verb given to can_process turns up in the refusals for cloud items and folders, as in
    // "Tessavorin cannot print folders.", but not in the one for an unsupported file. With no
    // default label, a compiler can warn when a new enum value has no case.
    switch (c.which) {
    case check::modify: allowed = set.can_modify(false); break;
    case check::modify_with_folders: allowed = set.can_modify(true); break;
    case check::process_photos: allowed = set.can_process("rotate", te::accept_photos, false); break;
    case check::process_media: allowed = set.can_process("convert", te::accept_photos_and_videos, false); break;
    case check::process_all_no_folders: allowed = set.can_process("print", te::accept_all, false); break;
    case check::images: allowed = set.can_modify_images(); break;
    }
    EXPECT_EQ(allowed.ok(), c.allowed);
    EXPECT_EQ(allowed.text(), c.message);
}

// The lambda replaces gtest's numeric suffixes, so a failing row shows up as
// Checks/Capabilities.AllowOrExplain/ThreeReadOnly and can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Checks, Capabilities, testing::ValuesIn(capability_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The errno value lets a caller tell refusals apart without reading the text: EACCES for a
// read-only file, ENOENT for an empty set.
TEST(ItemSet, ARefusalCarriesTheKindOfItsReason)
{
    te::item_set set;
    set.files = {read_only("/a/a.jpg")};
    const platform::result<void> refused = set.can_modify(false);
    EXPECT_EQ(refused.error().error, EACCES);
    EXPECT_EQ(refused.text(), "a.jpg is readonly.");
    set.files = {};
    EXPECT_EQ(set.can_modify(false).error().error, ENOENT);
}

TEST(ItemSet, FileListsCarrySidecarsRightAfterTheirFile)
{
    te::item_set set;
    // Sidecars are stored as bare names, and the list below gives them back joined to the folder
    // of their file.
    const auto raw = set_file("/p/Gherkin.CR2");
    raw->properties.set_string(prop::xmp, "Gherkin.xmp");
    raw->properties.set_string(prop::subtitles, "Gherkin.srt");
    set.files = {raw, set_file("/p/other.jpg")};
    set.folders = {set_folder("/p/sub")};
    std::vector<std::string> plain;
    for (const auto& p : set.file_paths(false))
        plain.push_back(p.str());
    EXPECT_EQ(plain, (std::vector<std::string>{"/p/Gherkin.CR2", "/p/other.jpg"}));
    // Folders come first and stand for themselves. The subtitles precede the xmp although the xmp
    // was set first, so the order comes from the listing method and not from the order of the
    // set_string calls.
    EXPECT_EQ(set.file_paths_with_sidecars(),
              (std::vector<std::string>{"/p/sub", "/p/Gherkin.CR2", "/p/Gherkin.srt", "/p/Gherkin.xmp", "/p/other.jpg"}));
    // Two files and one folder; the two sidecars belong to their file and are not items of their
    // own.
    EXPECT_EQ(set.items().size(), 3u);
    EXPECT_TRUE(set.items().front()->is_folder);
}

TEST(ItemSet, RemovesDuplicates)
{
    const auto a1 = set_file("/x/a.jpg", 0, 5);
    const auto a2 = set_file("/x/a.jpg", 0, 5);
    const auto upper = set_file("/x/A.jpg", 0, 5);
    const auto a_elsewhere = set_file("/y/a.jpg", 0, 5);
    const auto a_bigger = set_file("/z/a.jpg", 0, 6);

    // With true the full path decides: a1 and a2 share /x/a.jpg and collapse into one, which
    // leaves 4 - 1 = 3 files.
    te::item_set by_path;
    by_path.files = {a1, a2, upper, a_elsewhere};
    by_path.remove_duplicates(true);
    EXPECT_EQ(by_path.files.size(), 3u);  // A.jpg is another file

    // With false the folder no longer counts, but name and size do: a1 and a_elsewhere are both
    // a.jpg with 5 bytes, while a_bigger has 6 and stays. Which copy survives matters to callers,
    // so the items are compared by pointer.
    te::item_set by_name;
    by_name.files = {a1, upper, a_elsewhere, a_bigger};
    by_name.remove_duplicates(false);
    ASSERT_EQ(by_name.files.size(), 3u);
    EXPECT_EQ(by_name.files[0], a_elsewhere);  // the last copy, in the place of the first
    EXPECT_EQ(by_name.files[1], upper);
    EXPECT_EQ(by_name.files[2], a_bigger);
}

TEST(ItemSet, DatesThumbnailsAndCounts)
{
    te::item_set set;
    // An empty set has no first date and answers with a default date_t.
    EXPECT_EQ(set.first_date(), te::date_t());
    for (int i = 0; i < 8; ++i) {
        const auto f = set_file("/a/p" + std::to_string(i) + ".jpg");
        // Each file is a day younger than the one before, so file 0 would be the first and file 7
        // the last if only this field counted.
        f->created = 130'000'000'000'000'000ULL + std::uint64_t(i) * te::date_t::ticks_per_day;
        f->thumbnail = pix::image(te::blob());
        set.files.push_back(f);
    }
    // A created date among the properties takes precedence over the item's own field: file 3 moves
    // from three days after the start to well before file 0 and becomes the first.
    set.files[3]->properties.set_date(prop::created, te::date_t(120'000'000'000'000'000ULL));
    EXPECT_EQ(set.first_date().to_seconds_since_2000(), te::date_t(120'000'000'000'000'000ULL).to_seconds_since_2000());
    EXPECT_EQ(set.last_date().value(), 130'000'000'000'000'000ULL + 7 * te::date_t::ticks_per_day);
    EXPECT_TRUE(set.thumbnails().empty());  // incomplete pictures are skipped

    // The counts are of files, not of copies: a file with duplicates = 2 adds one to
    // with_duplicates.
    set.files[0]->duplicates = 2;
    set.files[1]->flag = 2;
    // Eight photos less this one give the 7 unrated below. A rating of 0 therefore differs from no
    // rating.
    set.files[2]->properties.set_int(prop::rating, 0);  // an empty entry is present
    set.files[2]->properties.set_string(prop::xmp, "p2.xmp");
    set.files.push_back(set_file("/a/notes.txt"));
    const te::selection_counts counts = set.summarise_properties();
    EXPECT_EQ(counts.with_duplicates, 1);
    EXPECT_EQ(counts.flagged_for_delete, 1);
    EXPECT_EQ(counts.with_sidecars, 1);
    EXPECT_EQ(counts.unrated, 7);  // photos only; the text file is not counted
    EXPECT_EQ(counts.untagged, 8);
}

class fake_programs final : public platform::application_registry_i {
public:
    std::map<std::string, std::vector<std::string>> installed;
    bool starts = true;
    std::string launched;
    std::vector<std::string> handed;

    // operator[] adds an empty entry for a type not yet in the map, so a type without programs
    // yields an empty list instead of an error.
    std::vector<std::string> programs_for(const std::string& type) override { return installed[type]; }
    std::string content_type_of_name(const std::string&) override { return {}; }
    platform::io_result launch(const std::string& id, const std::vector<std::string>& files) override
    {
        // The call is recorded before the outcome is chosen, so a refused launch can be inspected
        // as well.
        launched = id;
        handed = files;
        return starts ? platform::io_result::success() : platform::io_result{ECHILD};
    }
};

TEST(ItemSet, BurnsThroughAnInstalledProgram)
{
    te::item_set set;
    const auto photo = set_file("/p/a.jpg");
    photo->properties.set_string(prop::xmp, "a.xmp");
    // The cloud item is selected along with the rest but is missing from the files handed over
    // below; it is dropped without making the burn fail.
    set.files = {photo, cloud("c.jpg")};
    set.folders = {set_folder("/p/sub")};

    fake_programs none;
    const platform::result<void> without = set.burn_to_disc(none);
    EXPECT_FALSE(without);
    EXPECT_EQ(without.text(), "Tessavorin cannot burn discs because no disc burning program is installed.");

    fake_programs burner;
    // The key has to equal the content type burn_to_disc asks for; under another type the program
    // would not be found and the first message would come back.
    burner.installed["x-content/blank-dvd"] = {"xfburn.desktop"};
    const platform::result<void> burnt = set.burn_to_disc(burner);
    EXPECT_TRUE(burnt) << burnt.text();
    EXPECT_EQ(burner.launched, "xfburn.desktop");
    EXPECT_EQ(burner.handed, (std::vector<std::string>{"/p/sub", "/p/a.jpg", "/p/a.xmp"}));

    // The program is still found but its launch now fails, so the message has to name the program
    // instead of saying that none is installed.
    burner.starts = false;
    const platform::result<void> refused = set.burn_to_disc(burner);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.text().find("cannot start the disc burning program xfburn.desktop"), std::string::npos);
}

}  // namespace
