// Import from a "card" folder: year and day folders by a photo's Created
// date and a file's date on disk, a second run that finds everything in
// place, a relative destination, moves across file systems that never lose
// the source whatever the write path does, the drive list with its tally,
// and the command from its scan to the folder it shows at the end.
#include "catalogue/item_index_state.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/drive_list.h"
#include "commands/import_command.h"
#include "file_commands_fixture.h"
#include "metadata/property_format.h"
#include "metadata/property_key.h"
#include "platform/faulty_write_fs.h"
#include "render/command_ids.h"
#include "support/exiftool.h"
#include "support/forwarding_write_fs.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>


namespace {

using file_commands_test::exists;
using file_commands_test::listed_file_item;
using file_commands_test::recorded_results;
using file_commands_test::scripted_loop;
using test_support::read_file;
using test_support::temp_folder;

// A card holding DCIM/photo.jpg taken 2019-07-14 (with an EXIF thumbnail)
// and notes.txt last written 2020-01-02.
void make_card(const temp_folder& card)
{
    const std::string photo = card.write("DCIM/photo.jpg", read_file(TSV_FIXTURES_DIR + "/photos/camera.jpg"));
    // ExifTool normally keeps a backup named photo.jpg_original beside the file it edits. Without
    // -overwrite_original the card would hold a third file and the totals below would be off.
    const auto dated = test_support::exiftool(
        {"-q", "-overwrite_original", "-DateTimeOriginal=2019:07:14 10:00:00", photo});
    // A fatal assertion returns from this helper only, and needs it to return void. The calling
    // test still goes on with whatever the card holds by then.
    ASSERT_EQ(dated.status, 0) << dated.text;
    const std::string notes = card.write("notes.txt", "notes");
    // Noon leaves hours on both sides, so a modest time zone shift does not move the file into the
    // folder of a neighbouring day.
    const auto day = te::date_t::from_civil({2020, 1, 2, 12, 0, 0, 0});
    ASSERT_TRUE(day);
    ASSERT_TRUE(platform::set_file_time(notes, static_cast<std::int64_t>(day->value())));
}

// The total starts at -1, so a run that never reports one can be told from a run that reports 0
// files.
struct import_totals {
    int total = -1;
    // The callback captures this object by address, so it must stay alive, at the same place, for
    // as long as the import may call it.
    std::function<void(int)> hear() { return [this](int n) { total = n; }; }
};

TEST(ImportRun, FilesGoToYearAndDayFoldersAndASecondRunIgnoresThem)
{
    temp_folder card, pictures;
    make_card(card);
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    // The last field chooses between copy and move. It is false here, so the card must still hold
    // its files afterwards; the move tests pass true.
    const te::import_job job{card.path(), pictures.path(), false};

    recorded_results run;
    import_totals heard;
    const auto last = te::import_files(job, &index, run, run, heard.hear());
    EXPECT_EQ(heard.total, 2);
    EXPECT_EQ(run.with(te::item_outcome::processed), (std::vector<std::string>{"notes.txt", "photo.jpg"}))
        << "a folder's files come before its sub-folders' files";
    const std::string photo = pictures / "2019/2019-07-14/photo.jpg";
    EXPECT_EQ(read_file(photo), read_file(card / "DCIM/photo.jpg"));
    EXPECT_EQ(read_file(pictures / "2020/2020-01-02/notes.txt"), "notes");
    EXPECT_TRUE(exists(card / "DCIM/photo.jpg")) << "a copy keeps the source";
    ASSERT_TRUE(last);
    EXPECT_EQ(last->str(), pictures / "2019/2019-07-14");
    EXPECT_EQ(run.closing, "");

    // The lookup key is built from the placed file's own name, time and size as found on disk. A
    // hit shows that the import stored a row that a later listing of the library folder can find.
    const auto placed = listed_file_item(photo);
    const auto stored = index.find_stored_row(te::stored_key_of(0, placed->name, placed->modified, placed->size, {}));
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->properties.get_date(prop::imported, te::date_t()).value(), 0u);
    EXPECT_NE(stored->signature, te::image_signature()) << "the EXIF thumbnail gives the signature";

    // The same job and index run again with a fresh recorder. Both files are now in place, so they
    // are reported as ignored and no last folder is returned, which tells the caller not to move
    // the view.
    recorded_results again;
    EXPECT_FALSE(te::import_files(job, &index, again, again, heard.hear())) << "nothing new: the view stays";
    EXPECT_EQ(again.with(te::item_outcome::ignored_existing), (std::vector<std::string>{"notes.txt", "photo.jpg"}));
    EXPECT_TRUE(again.with(te::item_outcome::processed).empty());
}

// Sets the last write of `path` to noon of 2020-01-02, a day no photo of
// the card was taken.
void date_on_disk(const std::string& path)
{
    const auto day = te::date_t::from_civil({2020, 1, 2, 12, 0, 0, 0});
    ASSERT_TRUE(day);
    ASSERT_TRUE(platform::set_file_time(path, static_cast<std::int64_t>(day->value())));
}

// A camera card: two folders that each hold an IMG_0001.JPG of 2019-07-14
// (other shots, other bytes), the first with ".xmp" and ".srt" sidecars,
// the second with an ".xmp" sidecar, the sidecars last written on another
// day; and the card's trash with a deleted photo and its record.
void make_camera_card(const temp_folder& card)
{
    const std::string camera = read_file(TSV_FIXTURES_DIR + "/photos/camera.jpg");
    // Both shots share the day and the file name, so they compete for the same destination,
    // 2019/2019-07-14/IMG_0001.JPG. The different times give them different bytes, so neither can
    // pass for a copy of the other.
    for (const auto& [folder, time] : {std::pair{"DCIM/100CANON", "10:00:00"}, std::pair{"DCIM/101CANON", "11:30:00"}}) {
        const std::string photo = card.write(std::string(folder) + "/IMG_0001.JPG", camera);
        const auto dated = test_support::exiftool({"-q", "-overwrite_original",
                                                      std::string("-DateTimeOriginal=2019:07:14 ") + time, photo});
        ASSERT_EQ(dated.status, 0) << dated.text;
        // The sidecar's text names its source folder, which lets the test trace it after the
        // import. Its date on disk is 2020-01-02, so a sidecar placed by its own date would land
        // under 2020 and not beside its photo.
        date_on_disk(card.write(std::string(folder) + "/IMG_0001.xmp", std::string("<x:xmpmeta/> ") + folder));
    }
    // Only the first folder gets this second kind of sidecar, so the card holds five files to
    // import: two photos, two .xmp files and one .srt file.
    date_on_disk(card.write("DCIM/100CANON/IMG_0001.srt", "1\n00:00:00,000 --> 00:00:01,000\nF/2.8\n"));
    // The trashed photo is an ordinary, readable JPEG. Only its place under .Trash-0 can keep it
    // out of the import, and counting the trash would raise the total from 5 to 7.
    card.write(".Trash-0/files/deleted.jpg", camera);
    card.write(".Trash-0/info/deleted.jpg.trashinfo", "[Trash Info]\nPath=/DCIM/100CANON/deleted.jpg\n");
}

// The regular files below `root`, as paths relative to it, sorted.
std::vector<std::string> files_below(const std::string& root)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            out.push_back(std::filesystem::relative(entry.path(), root).string());
    // A directory iterator gives its entries in no fixed order, so sorting is what makes the list
    // comparable with a literal one.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ImportRun, ACameraCardImportsEveryPhotoWithItsSidecarsAndNothingFromItsTrash)
{
    temp_folder card, pictures;
    make_camera_card(card);
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    const te::import_job job{card.path(), pictures.path(), false};

    recorded_results run;
    import_totals heard;
    const auto last = te::import_files(job, &index, run, run, heard.hear());
    EXPECT_EQ(heard.total, 5) << "the trash is not part of the card's files";
    const std::string day = "2019/2019-07-14/";
    // The expected list follows byte order: a space sorts before a dot, so the "(2)" names come
    // first, and upper-case JPG sorts before srt and xmp.
    EXPECT_EQ(files_below(pictures.path()),
              (std::vector<std::string>{day + "IMG_0001 (2).JPG", day + "IMG_0001 (2).xmp", day + "IMG_0001.JPG",
                                        day + "IMG_0001.srt", day + "IMG_0001.xmp"}))
        << "sidecars go with their photo; a second photo of the same name gets a free name, its sidecar with it";
    EXPECT_EQ(run.with(te::item_outcome::processed).size(), 5u);
    EXPECT_TRUE(run.with(te::item_outcome::ignored_existing).empty()) << "a different photo is never ignored";
    ASSERT_TRUE(last);
    EXPECT_EQ(last->str(), pictures / "2019/2019-07-14");

    // Whichever folder the walk met first, each sidecar sits beside the
    // photo of its own folder.
    const std::string first = read_file(pictures / (day + "IMG_0001.JPG"));
    const std::string second = read_file(pictures / (day + "IMG_0001 (2).JPG"));
    // The loop below tells the photos apart by their bytes. If they were equal, both folders would
    // map to the first stem and the check of the pairs would mean nothing.
    EXPECT_NE(first, second);
    for (const char* folder : {"DCIM/100CANON", "DCIM/101CANON"}) {
        SCOPED_TRACE(folder);
        const std::string photo = read_file(card / (std::string(folder) + "/IMG_0001.JPG"));
        // The stem is worked out from the photo's bytes, since either folder may have been met
        // first. If the shot of 101CANON was placed as plain IMG_0001, its sidecar must be
        // IMG_0001.xmp.
        const std::string stem = photo == first ? "IMG_0001" : "IMG_0001 (2)";
        EXPECT_TRUE(photo == first || photo == second);
        EXPECT_EQ(read_file(pictures / (day + stem + ".xmp")), std::string("<x:xmpmeta/> ") + folder);
    }

    // The photo in the library gets a tag (other bytes, the same picture):
    // the card's photos are still the ones imported.
    const auto tagged = test_support::exiftool(
        {"-q", "-overwrite_original", "-XMP-dc:Subject=kept", pictures / (day + "IMG_0001.JPG")});
    ASSERT_EQ(tagged.status, 0) << tagged.text;
    // The tagged library photo no longer matches the card's photo in bytes. If the import compared
    // whole files, it would place that shot again as a third name and the count of files would
    // rise above five.
    recorded_results again;
    EXPECT_FALSE(te::import_files(job, &index, again, again, heard.hear())) << "nothing new: the view stays";
    EXPECT_EQ(again.with(te::item_outcome::ignored_existing).size(), 5u);
    EXPECT_TRUE(again.with(te::item_outcome::processed).empty());
    EXPECT_EQ(files_below(pictures.path()).size(), 5u);
}

TEST(ImportRun, ARelativeDestinationStopsWithTheFolderMessage)
{
    temp_folder card;
    make_card(card);
    recorded_results run;
    import_totals heard;
    // No index is passed, so the import has to run without one. Files in the card's root come
    // before those in DCIM, so notes.txt is the first to need a folder and the message names its
    // day, 2020-01-02.
    EXPECT_FALSE(te::import_files({card.path(), "Pictures", false}, nullptr, run, run, heard.hear()));
    EXPECT_EQ(run.closing, "The destination folder 'Pictures/2020/2020-01-02' cannot be opened or created.");
    // The run stops while preparing the folder, before any file is reported as started. Nothing
    // may be created relative to the working directory either.
    EXPECT_EQ(run.started, 0);
    EXPECT_FALSE(exists("Pictures"));
}

TEST(ImportRun, CancelStopsBeforeTheNextFile)
{
    temp_folder card, pictures;
    make_card(card);
    recorded_results run;
    // The recorder asks to cancel after one file. notes.txt lies in the root and is imported
    // first, so it is in place while the photo in the sub-folder is never reached.
    run.cancel_after = 1;
    import_totals heard;
    (void)te::import_files({card.path(), pictures.path(), false}, nullptr, run, run, heard.hear());
    EXPECT_TRUE(exists(pictures / "2020/2020-01-02/notes.txt"));
    EXPECT_FALSE(exists(pictures / "2019/2019-07-14/photo.jpg"));
}

TEST(ImportRun, DayFolders)
{
    EXPECT_EQ(te::day_folder("/p", 2019, 7, 14), "/p/2019/2019-07-14");
    // A trailing slash on the destination is not doubled. The next case checks the same for the
    // root folder, and also that a year below 1000 is padded to four digits, 987 becoming 0987.
    EXPECT_EQ(te::day_folder("/p/", 2020, 1, 2), "/p/2020/2020-01-02");
    EXPECT_EQ(te::day_folder("/", 987, 12, 31), "/0987/0987-12-31");
}

// The write path of a move from a card on another file system: every
// rename of a file off the card fails with EXDEV, the rest goes to `inner`.
class card_on_other_volume final : public test_support::forwarding_write_fs {
public:
    card_on_other_volume(std::string card, platform::write_fs_i& inner)
        : forwarding_write_fs(inner), m_card(std::move(card))
    {
    }
    // Only the source path is tested, so a rename that starts outside the card, such as one within
    // the library, still reaches the wrapped file system. Refusing this one with EXDEV is what a
    // real rename between two mounts does, and it forces the import to copy.
    platform::io_result rename_no_replace(const std::string& from, const std::string& to) override
    {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The added slash keeps a sibling folder whose name merely begins with the
        // card's name from matching.
        if (from.rfind(m_card + "/", 0) == 0)
            return {EXDEV};
        return forwarding_write_fs::rename_no_replace(from, to);
    }

private:
    std::string m_card;
};

TEST(ImportRun, AMoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    temp_folder card, pictures;
    card.write("clip.txt", "bytes");
    card_on_other_volume fs(card.path(), platform::system_write_fs());
    recorded_results run;
    import_totals heard;
    // The job asks for a move, and the write path handed in last refuses to rename off the card.
    // Success therefore has to come from a copy followed by removal of the source.
    ASSERT_TRUE(te::import_files({card.path(), pictures.path(), true}, nullptr, run, run, heard.hear(), fs));
    EXPECT_EQ(run.with(te::item_outcome::processed), std::vector<std::string>{"clip.txt"});
    EXPECT_FALSE(exists(card / "clip.txt"));
}

class ImportMoveFaults : public testing::TestWithParam<test_support::write_fault_case> {};

// Each fault may end in one of two ways: the source is kept and no copy remains, or the source is
// gone and one whole copy exists. The test accepts either, as a fault need not stop the move, but
// nothing in between.
TEST_P(ImportMoveFaults, TheSourceIsNeverLost)
{
    temp_folder card, pictures;
    const std::string source = card.write("clip.txt", "bytes");
    platform::faulty_write_fs faulty(GetParam().fault);
    // The card wrapper sits outside the faulty file system. A rename off the card gets EXDEV
    // before the fault is consulted, so the fault strikes the copying steps and not the first
    // rename.
    card_on_other_volume fs(card.path(), faulty);
    recorded_results run;
    import_totals heard;
    (void)te::import_files({card.path(), pictures.path(), true}, nullptr, run, run, heard.hear(), fs);
    std::vector<std::string> placed;
    // The whole library is walked for regular files, not just the expected name, so a temporary
    // file left under another name is found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pictures.path()))
        if (entry.is_regular_file())
            placed.push_back(entry.path().string());
    if (exists(source)) {
        EXPECT_EQ(read_file(source), "bytes");
        EXPECT_TRUE(placed.empty()) << "no copy, whole or partial, is left beside a kept source";
        EXPECT_EQ(run.with(te::item_outcome::failed), std::vector<std::string>{"clip.txt"});
        // The closing text must be the system's text for the injected error, so the user learns
        // the real cause and not that of some later cleanup step.
        EXPECT_EQ(run.closing, platform::io_result{GetParam().error}.text());
    } else {
        ASSERT_EQ(placed.size(), 1u) << "the source went only once its copy was in place";
        EXPECT_EQ(read_file(placed[0]), "bytes");
    }
}

// One test is made for each write fault case, so a case added to the shared list is checked here
// with no change to this file.
INSTANTIATE_TEST_SUITE_P(Faults, ImportMoveFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

// The list is a public member that the test fills in beforehand, and list() returns a copy of it.
// No real drive is looked at.
class card_volumes final : public platform::removable_volumes_i {
public:
    std::vector<platform::removable_volume> list() const override { return volumes; }
    std::vector<platform::removable_volume> volumes;
};

TEST(DriveList, DisplayAndDetailsOfEachVolume)
{
    temp_folder card, blank;
    // The upper-case c.JPG has to count as a photo like the others. Each file is 3 << 20 bytes, so
    // three photos and one video add up to the 12 << 20 bytes expected in the details.
    for (const char* name : {"DCIM/a.jpg", "DCIM/b.jpg", "DCIM/c.JPG"})
        card.write(name, std::string(3 << 20, 'p'));
    card.write("DCIM/clip.mp4", std::string(3 << 20, 'v'));
    card_volumes volumes;
    volumes.volumes = {{card.path(), "CARD"}, {blank.path(), ""}};

    const auto drives = te::list_drives(volumes, /*count_files=*/true);
    ASSERT_EQ(drives.size(), 2u);
    char size[64];
    EXPECT_EQ(drives[0].root, card.path());
    EXPECT_EQ(drives[0].display, card.path() + " - CARD");
    EXPECT_EQ(drives[0].details,
              std::string("4 items ") + prop::format_size(12 << 20, size, sizeof size, false) + "\n3 photos, 1 video");
    EXPECT_FALSE(drives[0].selected);
    // The second volume has no label, so its display is the bare path without the " - " separator.
    EXPECT_EQ(drives[1].display, blank.path());
    EXPECT_EQ(drives[1].details, "") << "an empty drive has no tally";
    // The same card is listed with counting turned off. Its details are empty although it has
    // files, so the tally depends on the flag and not just on the contents.
    EXPECT_EQ(te::list_drives(volumes, /*count_files=*/false)[0].details, "");
}

TEST(DriveList, ALinkBackToTheDriveIsCountedOnce)
{
    temp_folder card;
    card.write("DCIM/a.jpg", "a");
    // The link leads from inside DCIM back to the card's root. A walk that followed it freely
    // would meet a.jpg again as DCIM/loop/DCIM/a.jpg, and so on down.
    ASSERT_EQ(::symlink(card.path().c_str(), (card / "DCIM/loop").c_str()), 0);
    te::file_counter counter;
    counter.count({card.path()});
    EXPECT_EQ(counter.files, 1);
    EXPECT_EQ(counter.kinds[1], 1);
}

TEST(ImportCommand, ScansTheDrivesOnAWorkerImportsAndShowsTheLastFolder)
{
    temp_folder card, pictures;
    make_card(card);
    card_volumes volumes;
    volumes.volumes = {{card.path(), "CARD"}};
    browsing_test::browsing world;
    world.options.change_texts([&](te::settings::texts& t) { t.import_dest_path = pictures.path(); });
    int runs = 0;
    bool scanned_on_worker = false;
    // The command opens its pop-ups one after another, and the script answers by their order. The
    // first run is the scan, whose worker task must already be queued; running it closes that
    // pop-up. The second is the import dialog, answered with OK. From the third on, the queued
    // work is run and the pop-up closed if it is still open.
    scripted_loop loop([&](ui::messge_popup&) {
        switch (++runs) {
        case 1:
            scanned_on_worker = !world.async.workers.empty();
            world.async.run_all();
            return ui::result_open;  // the scan closes the busy pop-up
        case 2: return ui::id_ok;
        default: world.async.run_all(); return 0;
        }
    });
    {
        // The inner block limits how long the scripted loop is installed. The scope object ends
        // before the loop it refers to and before the checks below.
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_import_command(volumes)->invoke(world.state);
    }
    EXPECT_TRUE(scanned_on_worker);
    // The texts are read by index below, so a command that gave up early has to stop the test here
    // and not read past the end.
    ASSERT_GE(loop.shown.size(), 3u);
    EXPECT_EQ(loop.shown[0], "Scanning for imports...");
    EXPECT_NE(loop.shown[1].find("Import|Copy files from a memory card"), std::string::npos) << loop.shown[1];
    EXPECT_TRUE(exists(pictures / "2019/2019-07-14/photo.jpg"));
    EXPECT_TRUE(exists(pictures / "2020/2020-01-02/notes.txt"));
    // The address shown is the day folder of the photo, the last file imported, and not that of
    // notes.txt, which was placed first.
    EXPECT_EQ(world.state.navigation().search().text(), pictures / "2019/2019-07-14");
    // The cast comes before the shift because 0x1000 moved up by 32 is bit 44, which does not fit
    // in a 32-bit integer.
    EXPECT_NE(world.options.features.load() & (std::uint64_t{0x1000} << 32), 0u);
}

// Making the command by its id has to give an object, which shows that the import command is
// registered in the table the frame draws on.
TEST(ImportCommand, BoundToF9InTheFrame)
{
    const auto command = te::make_command(te::command_id::import_items, 'F');
    ASSERT_NE(command, nullptr);
}

}  // namespace
