// File and folder items: what a listing record makes of them, their captions,
// renaming with sidecars, summaries and row keys.
#include "catalogue/browse_actions.h"
#include "catalogue/cloud_item_info.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_matching.h"
#include "catalogue/item_row_key.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "catalogue/search_matcher.h"
#include "catalogue/section_display_modes.h"
#include "foundation/file.h"
#include "metadata/picture_size.h"
#include "platform/faulty_write_fs.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <string>

namespace {

// Created and modified get different values, so a mix-up of the two makes a test fail. Only the
// path, the attributes, the size and these dates reach the item; nothing is read from disk.
std::shared_ptr<te::file_item> make_file(const std::string& path, std::uint64_t size = 1000,
                                         std::uint32_t attributes = 0)
{
    te::listed_file record;
    record.path = te::file_path(path);
    record.attributes = attributes;
    record.size = size;
    record.created = te::date_t(130'000'000'000'000'000ULL);
    record.modified = te::date_t(131'000'000'000'000'000ULL);
    return std::make_shared<te::file_item>(record);
}

// Returning a std::string copies the text out of the caption record before that local record goes
// out of scope.
std::string details_of(const te::drawable_item& item)
{
    te::item_info info;
    item.display_info(info);
    return info.details;
}

TEST(FileItem, TakesFactsFromTheListing)
{
    // The upper-case extension checks that the kind is found whatever the case, while the name
    // keeps its spelling.
    const auto item = make_file("/photos/IMG_1.JPG", 5000);
    EXPECT_STREQ(item->name, "IMG_1.JPG");
    EXPECT_EQ(item->folder, te::folder_path("/photos"));
    EXPECT_EQ(item->kind, te::file_kind::photo);
    EXPECT_EQ(item->origin, te::origin_local);
    EXPECT_FALSE(item->read_only);
    EXPECT_EQ(item->properties.get_size(), 5000u);
    EXPECT_EQ(item->properties.get_date(prop::modified, te::date_t()).to_seconds_since_2000(),
              te::date_t(131'000'000'000'000'000ULL).to_seconds_since_2000());
    // The plain fields keep the exact ticks of the record. The property above is compared in
    // seconds only.
    EXPECT_EQ(item->modified, 131'000'000'000'000'000ULL);
    EXPECT_EQ(item->created, 130'000'000'000'000'000ULL);
}

TEST(FileItem, AttributesGiveOriginAndReadOnly)
{
    // An invalid attribute value must not pass for a cloud placeholder or a writable file: the
    // item counts as local and read-only.
    const auto invalid = make_file("/a/x.jpg", 1, platform::invalid_file_attributes);
    EXPECT_EQ(invalid->origin, te::origin_local);
    EXPECT_TRUE(invalid->read_only);
    // This single bit is enough to make the item a placeholder for a file kept in the cloud.
    const auto recall = make_file("/a/y.jpg", 1, 0x400000);
    EXPECT_EQ(recall->origin, te::origin_cloud_placeholder);
    const auto locked = make_file("/a/z.jpg", 1, platform::attribute_read_only);
    EXPECT_TRUE(locked->read_only);
}

// A cloud listing has no local file behind it. The item is read-only, its size is 0 as none was
// given, and its path is built from account and id, so the file name serves for display and for
// finding the kind.
TEST(FileItem, CloudListingItem)
{
    te::cloud_item_info info;
    info.account_id = "acct-1";
    info.id = "ABC123";
    info.properties.set_string(prop::file_name, "holiday.jpg");
    info.properties.set_date(prop::created, te::date_t(132'000'000'000'000'000ULL));
    const auto item = std::make_shared<te::file_item>(info);
    EXPECT_EQ(item->origin, te::origin_cloud_listing);
    EXPECT_TRUE(item->read_only);
    EXPECT_EQ(item->size, 0u);
    EXPECT_STREQ(item->name, "holiday.jpg");
    EXPECT_EQ(item->kind, te::file_kind::photo);
    const std::uint64_t created = info.properties.get_date(prop::created, te::date_t()).value();
    // The listing gave only a created date, which also fills in modified; otherwise the item would
    // have no modified date to sort or show.
    EXPECT_EQ(item->modified, created);
    EXPECT_EQ(item->created, created);
    EXPECT_EQ(item->path().str(), "acct-1/ABC123");

    te::item_info caption;
    item->display_info(caption);
    EXPECT_STREQ(caption.location, "") << "the account table names the account, not the item";
    EXPECT_STREQ(item->folder.c_str(), "acct-1") << "the key it is named by";
}

TEST(FileItem, CaptionsByKind)
{
    // A link keeps its file name even when a title property is present, and its size of 1000 is
    // not shown, which is why the caption reports 0.
    const auto link = make_file("/a/Shortcut.LNK");
    link->properties.set_string(prop::title, "ignored");
    te::item_info link_info;
    link->display_info(link_info);
    EXPECT_STREQ(link_info.title, "Shortcut.LNK");
    EXPECT_EQ(link_info.icon, te::item_icon::file);
    EXPECT_EQ(link_info.size, 0u);

    // Parts that are missing are left out together with their separator. Once all are set the
    // order is size, duration, video codec, audio codec, whatever the order of the set calls; 65
    // seconds become 1:05.
    const auto video = make_file("/a/clip.mp4");
    video->properties.set_pair(prop::dimensions, 1920, 1080);
    video->properties.set_string(prop::video_codec, "h264");
    EXPECT_EQ(details_of(*video), "1920x1080 h264");
    video->properties.set_int(prop::duration, 65);
    video->properties.set_string(prop::audio_codec, "aac");
    EXPECT_EQ(details_of(*video), "1920x1080 1:05 h264 aac");

    const auto song = make_file("/a/song.mp3");
    song->properties.set_string(prop::audio_codec, "mp3");
    // The rate is shown in kHz with one decimal: 44100 / 1000 = 44.1.
    song->properties.set_int(prop::sample_rate, 44100);
    song->properties.set_string(prop::title, "Hello");
    // Unlike a link, a song shows its title property in place of the file name. The one xmp entry
    // gives the sidecar count of 1.
    song->properties.set_string(prop::xmp, "song.xmp");
    te::item_info song_info;
    song->display_info(song_info);
    EXPECT_STREQ(song_info.details, "mp3 44.1kHz");
    EXPECT_STREQ(song_info.title, "Hello");
    EXPECT_EQ(song_info.icon, te::item_icon::audio);
    EXPECT_EQ(song_info.sidecars, 1);
    EXPECT_STREQ(song_info.location, "/a");

    const auto photo = make_file("/a/p.jpg");
    EXPECT_EQ(details_of(*photo), "");
    photo->properties.set_pair(prop::dimensions, 640, 480);
    photo->properties.set_string(prop::format, "JPEG");
    EXPECT_EQ(details_of(*photo), "640x480 JPEG") << "the size and the format are two parts, as a video's";
    // As seen, as its thumbnail and the side panel show it: a photo stored
    // on its side is as wide as it is seen.
    photo->properties.set_int(prop::orientation, 6);
    EXPECT_EQ(details_of(*photo), "480x640 JPEG");
    // Orientation 3 is a half turn, so the sides stay in their stored order; only quarter turns
    // such as 6 swap them.
    photo->properties.set_int(prop::orientation, 3);
    EXPECT_EQ(details_of(*photo), "640x480 JPEG");

    // Sides beyond the 16-bit pair show their true size.
    const auto huge = make_file("/a/huge.png");
    prop::set_picture_size(huge->properties, 100000, 100000);
    huge->properties.set_string(prop::format, "PNG");
    EXPECT_EQ(details_of(*huge), "100000x100000 PNG");
    const auto wide_video = make_file("/a/wide.mkv");
    // 40000 would fit an unsigned 16-bit side but not a signed one, whose limit is 32767, so this
    // covers the range between the two.
    prop::set_picture_size(wide_video->properties, 40000, 1080);
    EXPECT_EQ(details_of(*wide_video), "40000x1080");

    const auto long_codec = make_file("/a/long.mkv");
    long_codec->properties.set_pair(prop::dimensions, 10, 10);
    // The full text would be "10x10", a space and 300 letters, 306 characters in all; it is cut to
    // 127 and does not run past the record.
    long_codec->properties.set_string(prop::video_codec, std::string(300, 'v'));
    EXPECT_EQ(details_of(*long_codec).size(), 127u);  // bounded by the record
}

TEST(FolderItem, CaptionNameAndVolume)
{
    te::listed_folder listed;
    listed.folder = te::folder_path("/photos/2019 Summer");
    const auto folder = std::make_shared<te::folder_item>(listed);
    te::item_info info;
    folder->display_info(info);
    EXPECT_STREQ(info.title, "2019 Summer");
    EXPECT_EQ(info.icon, te::item_icon::folder);
    EXPECT_EQ(info.is_folder, 1);
    EXPECT_EQ(info.count, 0);

    // The summary, the root mark and the label are set by hand because the path names no real
    // folder. Count and size in the caption come from the summary, which is why the count was 0
    // before.
    folder->summary.items = 3;
    folder->summary.total_bytes = 4096;
    folder->is_volume_root = true;
    folder->volume_label = str::string_pool::instance().intern("BACKUP");
    te::item_info volume;
    folder->display_info(volume);
    EXPECT_EQ(volume.icon, te::item_icon::volume);
    // The label is added after the name and does not replace it, so two volumes with the same
    // label can still be told apart.
    EXPECT_STREQ(volume.title, "2019 Summer BACKUP");
    EXPECT_EQ(volume.count, 3);
    EXPECT_EQ(volume.size, 4096u);

    te::listed_folder root;
    root.folder = te::folder_path("/");
    const auto top = std::make_shared<te::folder_item>(root);
    EXPECT_STREQ(top->name, "/");
    EXPECT_TRUE(top->is_volume_root);  // "/" is always a mount point
}

TEST(Items, QueriesAndOpening)
{
    // Keeps what each call was given, so the test can tell which of the three ways of opening an
    // item took: the viewer, the desktop's program or a move to a folder.
    struct recorder final : te::browse_actions_i {
        std::string navigated, opened;
        int shown = 0;
        void navigate(const te::search_t& s) override { navigated = s.text(); }
        void select_items(const std::vector<std::shared_ptr<te::drawable_item>>&) override {}
        void open_with_desktop(const te::file_path& p) override { opened = p.str(); }
        void request_layout() override {}
        void show_media() override { ++shown; }
    } actions;
    const auto photo = make_file("/a/b/p.jpg");
    const auto text = make_file("/a/b/notes.txt");
    photo->open(actions);
    EXPECT_EQ(actions.opened, "");  // the program's own viewer shows it
    EXPECT_EQ(actions.shown, 1);
    // A text file has no view in the program and goes to the desktop by its full path. The viewer
    // count must stay at 1.
    text->open(actions);
    EXPECT_EQ(actions.shown, 1);
    EXPECT_EQ(actions.opened, "/a/b/notes.txt");
    EXPECT_EQ(photo->containing_query().text(), "/a/b");

    te::listed_folder listed;
    listed.folder = te::folder_path("/a/b");
    const auto folder = std::make_shared<te::folder_item>(listed);
    folder->open(actions);
    EXPECT_EQ(actions.navigated, "/a/b");
    // For a folder the containing query is its parent, while open goes into the folder itself; for
    // a file it is the folder the file lies in.
    EXPECT_EQ(folder->containing_query().text(), "/a");
    EXPECT_EQ(photo->base_name(), "p");
    EXPECT_EQ(folder->base_name(), "b");
}

TEST(Items, AddToNeedsASharedOwner)
{
    te::item_set set;
    // The temporary pointer is gone at the end of this statement, so the item lives on only
    // because the set has become an owner.
    make_file("/a/p.jpg")->add_to(set);
    EXPECT_EQ(set.files.size(), 1u);
    te::listed_file record;
    record.path = te::file_path("/a/q.jpg");
    // An item on the stack belongs to no shared_ptr, so add_to has nothing to share and throws.
    // Items that may enter a set must be created with make_shared.
    const te::file_item unowned(record);
    EXPECT_THROW(unowned.add_to(set), std::bad_weak_ptr);
}

TEST(Items, TouchGroupAsksForLayout)
{
    te::null_browse_actions actions;
    te::section_display_modes modes;
    const auto group = std::make_shared<te::item_break>(actions, modes);
    const auto item = make_file("/a/p.jpg");
    item->group = group;
    // Cleared by hand, as building the group may already have asked for a layout and the check
    // below would then prove nothing.
    group->needs_layout = 0;
    // Even an empty property set asks for a layout; the item does not first compare it with what
    // it had.
    item->set_properties(prop::set());
    EXPECT_EQ(group->needs_layout.load(), 1);
}

// ---- Renaming

struct rename_fixture : testing::Test {
    // gtest builds a new fixture object for each test, so every test starts with its own folder
    // and cannot see files left by another.
    test_support::temp_folder dir;

    // The record holds just the path. An item made this way knows of no sidecars, even when they
    // lie next to it, until a test sets the matching properties.
    std::shared_ptr<te::file_item> listed(const std::string& name)
    {
        te::listed_file record;
        record.path = te::file_path(dir / name);
        return std::make_shared<te::file_item>(record);
    }
    bool exists(const std::string& name) const { return platform::file_exists(dir / name); }
};

using Rename = rename_fixture;

TEST_F(Rename, MovesSidecarsWithTheFile)
{
    dir.write("IMG_1.CR2", "raw");
    dir.write("IMG_1.CR2.xmp", "xmp");
    dir.write("img_1.thm", "thm");
    dir.write("IMG_1.srt", "srt");
    const auto item = listed("IMG_1.CR2");
    item->properties.set_string(prop::xmp, "IMG_1.CR2.xmp");
    item->properties.set_string(prop::thumbnail, "img_1.thm");
    item->properties.set_string(prop::subtitles, "IMG_1.srt");
    // The new name comes without extension and the item adds its own. For a sidecar the part after
    // the old stem is kept, with the stem matched regardless of case: IMG_1.CR2.xmp becomes
    // Beach.CR2.xmp and img_1.thm becomes Beach.thm.
    const platform::result<void> renamed = item->rename("Beach");
    ASSERT_TRUE(renamed) << renamed.text();
    EXPECT_STREQ(item->name, "Beach.CR2");
    for (const char* name : {"Beach.CR2", "Beach.CR2.xmp", "Beach.thm", "Beach.srt"})
        EXPECT_TRUE(exists(name)) << name;
    for (const char* name : {"IMG_1.CR2", "IMG_1.CR2.xmp", "img_1.thm", "IMG_1.srt"})
        EXPECT_FALSE(exists(name)) << name;
    // The properties must follow the files; if they kept the old names, a second rename would look
    // for sidecars that are no longer there.
    EXPECT_STREQ(item->properties.get_text(prop::xmp, ""), "Beach.CR2.xmp");
    EXPECT_STREQ(item->properties.get_text(prop::thumbnail, ""), "Beach.thm");
}

TEST_F(Rename, NeverReplacesAnExistingFile)
{
    dir.write("a.jpg", "mine");
    dir.write("b.jpg", "theirs");
    const auto item = listed("a.jpg");
    // "b" turns into b.jpg, which is taken. A plain POSIX rename would silently replace that file,
    // so the contents of both are read back below.
    const platform::result<void> renamed = item->rename("b");
    EXPECT_FALSE(renamed);
    EXPECT_EQ(renamed.error().error, EEXIST);
    EXPECT_NE(renamed.text().find("File exists"), std::string::npos) << renamed.text();
    EXPECT_STREQ(item->name, "a.jpg");
    EXPECT_EQ(test_support::read_file(dir / "b.jpg"), "theirs");
    EXPECT_EQ(test_support::read_file(dir / "a.jpg"), "mine");
}

TEST_F(Rename, UndoneWhenASidecarCannotMove)
{
    dir.write("a.jpg", "photo");
    dir.write("a.srt", "subtitles");
    dir.write("a.xmp", "xmp");
    // Only this name is taken. b.jpg and b.srt are free, so whichever of those moves went through
    // before the xmp failed has to be taken back.
    dir.write("b.xmp", "someone else's sidecar");
    const auto item = listed("a.jpg");
    item->properties.set_string(prop::subtitles, "a.srt");
    item->properties.set_string(prop::xmp, "a.xmp");
    const platform::result<void> renamed = item->rename("b");
    EXPECT_FALSE(renamed);
    // The message names the sidecar that stood in the way, as the user asked only for the photo to
    // be renamed.
    EXPECT_NE(renamed.text().find("a.xmp"), std::string::npos) << renamed.text();
    EXPECT_STREQ(item->name, "a.jpg");
    for (const char* name : {"a.jpg", "a.srt", "a.xmp", "b.xmp"})
        EXPECT_TRUE(exists(name)) << name;
    EXPECT_FALSE(exists("b.jpg"));
    EXPECT_FALSE(exists("b.srt"));
    EXPECT_EQ(test_support::read_file(dir / "b.xmp"), "someone else's sidecar");
}

TEST_F(Rename, RefusedMovesChangeNothing)
{
    dir.write("a.jpg", "photo");
    dir.write("a.xmp", "xmp");
    const auto item = listed("a.jpg");
    item->properties.set_string(prop::xmp, "a.xmp");
    // Both passes use the same item, so the second also relies on the first having left name,
    // properties and files untouched. A move across devices is often replaced by copy and delete;
    // here it has to fail like any other.
    for (const auto fault : {platform::write_fault::rename_refused, platform::write_fault::cross_device}) {
        SCOPED_TRACE(std::string(platform::fault_name(fault)));
        platform::faulty_write_fs fs(fault);
        const platform::result<void> renamed = item->rename("b", fs);
        EXPECT_FALSE(renamed);
        EXPECT_NE(renamed.text().find("Cannot rename"), std::string::npos) << renamed.text();
        EXPECT_STREQ(item->name, "a.jpg");
        EXPECT_STREQ(item->properties.get_text(prop::xmp, ""), "a.xmp");
        EXPECT_EQ(te::list_folder_contents(te::folder_path(dir.path()), true).files.size(), 2u);  // no copy left
        EXPECT_EQ(test_support::read_file(dir / "a.jpg"), "photo");
    }
}

TEST_F(Rename, RefusesInvalidNames)
{
    dir.write("a.jpg", "photo");
    const auto item = listed("a.jpg");
    // 260 bytes are more than the 255 that common Linux file systems allow in one name.
    const std::string too_long(260, 'n');
    // The colon and the question mark are legal in a Linux name but are refused all the same, with
    // EINVAL like the empty name, the parent folder and the path separator.
    for (const std::string& name : {std::string(), std::string(".."), std::string("x/y"), std::string("a:b"),
                                    std::string("q?"), too_long}) {
        const platform::result<void> renamed = item->rename(name);
        EXPECT_FALSE(renamed) << name;
        EXPECT_EQ(renamed.error().error, EINVAL) << name;
        EXPECT_NE(renamed.text().find("is not valid"), std::string::npos) << renamed.text();
    }
    EXPECT_TRUE(exists("a.jpg"));
}

TEST_F(Rename, CaseOnlyRenameAndMissingSidecar)
{
    dir.write("a.jpg", "photo");
    const auto item = listed("a.jpg");
    item->properties.set_string(prop::xmp, "a.xmp");  // gone since it was listed
    // The target A.jpg must not be mistaken for an existing file just because it differs from
    // a.jpg only in case. A sidecar that has vanished does not make the rename fail, as there is
    // nothing left to move.
    const platform::result<void> renamed = item->rename("A");
    ASSERT_TRUE(renamed) << renamed.text();
    EXPECT_TRUE(exists("A.jpg"));
    EXPECT_FALSE(exists("a.jpg"));
}

TEST_F(Rename, Folders)
{
    ASSERT_TRUE(platform::create_folder(dir / "old"));
    ASSERT_TRUE(platform::create_folder(dir / "taken"));
    te::listed_folder record;
    record.folder = te::folder_path(dir / "old");
    const auto folder = std::make_shared<te::folder_item>(record);
    // The folder "taken" is empty, and POSIX rename replaces an empty folder without complaint.
    // The refusal therefore has to come from a check and not from a plain rename failing.
    EXPECT_FALSE(folder->rename("taken"));
    EXPECT_EQ(folder->folder, te::folder_path(dir / "old"));
    const platform::result<void> renamed = folder->rename("new");
    ASSERT_TRUE(renamed) << renamed.text();
    // Path and name are both updated on the item, so later calls work on the new location.
    EXPECT_EQ(folder->folder, te::folder_path(dir / "new"));
    EXPECT_STREQ(folder->name, "new");
    EXPECT_TRUE(te::folder_path(dir / "new").exists());
}

// ---- Summaries and row keys

TEST(ItemSummary, Texts)
{
    te::item_summary empty;
    EXPECT_EQ(empty.to_string(), "0 items");

    te::item_summary one;
    // A single item is shown by name, kind and size instead of a count: 1536 / 1024 = 1.5kb.
    one.add(make_file("/a/IMG_1.JPG", 1536));
    EXPECT_EQ(one.to_string(), "IMG_1.JPG\n(photo 1.5kb)");

    te::item_set set;
    te::listed_folder folder;
    folder.folder = te::folder_path("/a/b");
    // The same folder goes in twice and counts twice, since a summary does not look for
    // duplicates.
    set.folders.push_back(std::make_shared<te::folder_item>(folder));
    set.folders.push_back(std::make_shared<te::folder_item>(folder));
    set.files = {make_file("/a/x.mp4", 1048576), make_file("/a/y.mp3", 1048576), make_file("/a/z.txt", 1048576)};
    const te::item_summary mixed = set.summary(false);
    // Items include the folders, 2 + 3 = 5, while the size comes from the three files of 1 MiB
    // each.
    EXPECT_EQ(mixed.to_string(), "2 folders, 5 items (3mb)");
    EXPECT_EQ(mixed.videos, 1);
    EXPECT_EQ(mixed.audio, 1);
    EXPECT_EQ(mixed.others, 1);
    EXPECT_EQ(mixed.total_bytes, 3u * 1048576);
}

TEST(ItemSummary, CountsAddAndRemoveRows)
{
    te::item_summary s;
    prop::set p;
    p.set_int(prop::duration, 30);
    // The row key supplies what the properties lack: the kind follows from the extension of the
    // name, and the size is 100.
    const te::item_row_key key{str::string_pool::instance().intern("song.mp3"), 5, 100};
    s.add_properties(key, p, true);
    s.add_properties(key, p, true);
    // Passing false takes a row out again. Two added and one removed leave one row, with 60 - 30 =
    // 30 seconds and 200 - 100 = 100 bytes.
    s.add_properties(key, p, false);
    EXPECT_EQ(s.audio, 1);
    EXPECT_EQ(s.audio_bytes, 100u);
    EXPECT_EQ(s.items, 1);
    EXPECT_EQ(s.duration, 30);
    EXPECT_EQ(s.total_bytes, 100u);
}

// A clamped Duration (a hostile file's INT32_MAX seconds) beside any other
// video: the sum goes past 32 bits without overflowing, and what is shown
// stays at the largest duration a property holds.
TEST(ItemSummary, DurationsSumPastThirtyTwoBitsAndShowClamped)
{
    // Held in 64 bits so that the expected sums below do not overflow themselves: 2147483647 + 13
    // = 2147483660.
    const std::int64_t huge = std::numeric_limits<std::int32_t>::max();
    prop::set hostile;
    hostile.set_int(prop::duration, static_cast<std::int32_t>(huge));
    prop::set clip;
    clip.set_int(prop::duration, 13);
    const te::item_row_key huge_key{str::string_pool::instance().intern("huge-duration.mp4"), 5, 100};
    const te::item_row_key clip_key{str::string_pool::instance().intern("clip.mp4"), 5, 200};

    te::item_summary s;
    s.add_properties(clip_key, clip, true);
    s.add_properties(huge_key, hostile, true);
    EXPECT_EQ(s.duration, huge + 13);
    EXPECT_EQ(s.shown_duration(), huge);

    te::item_summary both;
    // Merging twice gives 4294967320, which is beyond an unsigned 32-bit value too, so merge has
    // to add in 64 bits.
    both.merge(s);
    both.merge(s);
    EXPECT_EQ(both.duration, 2 * (huge + 13));

    // Clamping belongs to the display alone. Had the sum been stored clamped, taking the huge row
    // out would leave 0 instead of the 13 seconds of the clip.
    s.add_properties(huge_key, hostile, false);
    EXPECT_EQ(s.duration, 13);
    EXPECT_EQ(s.shown_duration(), 13);
}

TEST(ItemRowKey, OrdersByNameThenTimeThenSize)
{
    auto key = [](const char* name, std::uint64_t time, std::int64_t size) {
        return te::item_row_key{str::string_pool::instance().intern(name), time, size};
    };
    // The name decides before time and size, which point the other way here. Case is ignored at
    // this step: by byte value "B" (66) would come before "a" (97).
    EXPECT_LT(te::item_row_key::compare(key("a.jpg", 9, 9), key("B.jpg", 1, 1)), 0);
    // Names that are equal apart from case go on to the time, so the difference in case is settled
    // only after it.
    EXPECT_LT(te::item_row_key::compare(key("a.jpg", 1, 9), key("A.JPG", 2, 1)), 0);
    EXPECT_LT(te::item_row_key::compare(key("a.jpg", 1, 1), key("a.jpg", 1, 2)), 0);
    EXPECT_EQ(te::item_row_key::compare(key("a.jpg", 1, 1), key("a.jpg", 1, 1)), 0);
    // Names that differ only in case are two files.
    const int cased = te::item_row_key::compare(key("a.jpg", 1, 1), key("A.jpg", 1, 1));
    EXPECT_NE(cased, 0);
    // Which of the two comes first is left open, but swapping the arguments must flip the sign;
    // without that, sorted rows would have no consistent order.
    EXPECT_EQ(te::item_row_key::compare(key("A.jpg", 1, 1), key("a.jpg", 1, 1)), -cased);
}

}  // namespace

namespace {

TEST(ItemMatching, FilesAndFolders)
{
    const auto rated = make_file("/a/rated.jpg");
    rated->properties.set_int(prop::rating, 5);
    const auto plain = make_file("/a/plain.jpg");
    te::listed_folder listed;
    listed.folder = te::folder_path("/a/Holiday 2019");
    const auto folder = std::make_shared<te::folder_item>(listed);

    const te::search_t rating = te::search_t::parse("rating:5");
    const te::search_matcher by_rating(rating);
    EXPECT_EQ(te::match_item(by_rating, *rated), te::match_plain);
    EXPECT_EQ(te::match_item(by_rating, *plain), te::match_none);
    // A folder has no rating to compare, so a search for one passes it over.
    EXPECT_FALSE(te::match_folder(by_rating, *folder));

    const te::search_t words = te::search_t::parse("holiday");
    EXPECT_TRUE(te::match_folder(te::search_matcher(words), *folder));  // by its name

    const te::search_t flagged = te::search_t::parse("@delete");
    const te::search_matcher by_flag(flagged);
    // The mark sits in the item's own field and not in its properties, so match_item has to look
    // at more than the property set.
    plain->flag = te::flag_delete;
    EXPECT_EQ(te::match_item(by_flag, *plain), te::match_plain);
    EXPECT_EQ(te::match_item(by_flag, *rated), te::match_none);

    // A search without terms excludes nothing, and folders match it too.
    const te::search_t everything;
    EXPECT_TRUE(te::match_folder(te::search_matcher(everything), *folder));
}

}  // namespace

namespace {

TEST(ItemFade, StepsTowardsItsTargetAndStartsShownWithoutAnimation)
{
    // The values are current, target and period. Each step covers a share of the distance that is
    // left, 255 * 113 / 349 = 82.6 at first, rounded to 83, so the steps shrink as the target
    // comes nearer.
    te::item_fade fade{0, 255, 349};
    ASSERT_TRUE(fade.step());
    EXPECT_EQ(fade.current, 83);  // mul_div(255, 113, 349)
    int ticks = 1;
    // step returns false once nothing is left to change, which ends the loop. Without a final
    // jump, rounding could leave the value short of 255.
    while (fade.step())
        ++ticks;
    EXPECT_EQ(fade.current, 255);
    EXPECT_LT(ticks, 20);  // small steps jump to the target instead of creeping

    const auto shown = make_file("/a/p.jpg");
    // The stamp is stored even for an empty picture, so the item records which version it was
    // given although there is nothing to show.
    shown->set_thumbnail(pix::image(), 7);
    EXPECT_EQ(shown->thumbnail_fade.target, 0);  // an incomplete picture stays hidden
    EXPECT_EQ(shown->thumbnail_fade.current, 0);
    EXPECT_EQ(shown->thumbnail_stamp, 7u);
    // Set by hand to show that a thumbnail that can be drawn clears it.
    shown->view_pending = true;
    shown->set_thumbnail(pix::image(te::load_file(te::file_path(std::string(TSV_FIXTURES_DIR) + "/photos/latin1.jpg"))), 8);
    EXPECT_EQ(shown->thumbnail_fade.target, 255);
    EXPECT_EQ(shown->thumbnail_fade.current, 0);  // it fades in tick by tick...
    EXPECT_FALSE(shown->view_pending);
    shown->step_animation(/*animate=*/false);
    EXPECT_EQ(shown->thumbnail_fade.current, 255);  // ...or at once when nothing animates
    EXPECT_EQ(shown->fade.current, 255);
    // The period is checked as a range and not as one value; its lower end is the 349 used for the
    // fade above.
    EXPECT_GE(shown->fade.period, 349);
    EXPECT_LE(shown->fade.period, 382);
}

}  // namespace
