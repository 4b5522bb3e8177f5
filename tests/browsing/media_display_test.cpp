// The media display of the browsing state: what a selection shows, how a
// repeated update reuses its elements and spares the player, and how the
// shown media is handed over, remembered and closed.
#include "browsing_fixture.h"

#include "media/codecs.h"
#include "media/jpeg_encoder.h"
#include "metadata/property_key.h"
#include "shell/preview_decoder.h"
#include "views/placeholders.h"
#include "support/temp_folder.h"
#include "views/texture_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using browsing_test::browsing;
using browsing_test::make_file;

// A complete 8 x 8 grey JPEG, as a loaded thumbnail.
pix::image small_jpeg()
{
    // Four bytes a pixel, so a row is 8 * 4 = 32 bytes and the buffer 256; every byte is 128,
    // which makes a flat mid grey.
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 128);
    pix::jpeg_encoder encoder;
    return pix::image(encoder.encode(8, 8, 8 * 4, pixels.data(), 90));
}

std::shared_ptr<te::file_item> with_thumbnail(const std::string& name)
{
    // The item is made by name alone and gets its picture directly. The thumbnail is stamped with
    // the file's own modified time, so the two times agree.
    auto file = make_file(name);
    file->set_thumbnail(small_jpeg(), file->modified);
    return file;
}

// Lists `files` and `folders`, then selects all of them.
void list_and_select(browsing& b, const std::vector<std::shared_ptr<te::file_item>>& files,
                     const std::vector<std::shared_ptr<te::folder_item>>& folders = {})
{
    // The items are listed before they are selected, as a selection is made among listed items.
    // Selecting is also what fills the media display, so the tests read its elements straight
    // afterwards without asking for an update.
    te::item_set listed;
    listed.files = files;
    listed.folders = folders;
    b.state.selection().show(listed, te::search_t{});
    std::vector<std::shared_ptr<te::drawable_item>> all;
    for (const auto& folder : folders)
        all.push_back(folder);
    for (const auto& file : files)
        all.push_back(file);
    b.state.selection().select_items(all, /*extend=*/false);
}

std::vector<std::shared_ptr<te::file_item>> photos(int count, bool thumbnails)
{
    std::vector<std::shared_ptr<te::file_item>> files;
    for (int i = 0; i < count; ++i) {
        // Counting from 1000 keeps each number four digits wide, so the names sort as text in the
        // order they were made: 64 photos run from p1000.jpg to p1063.jpg.
        const std::string name = "p" + std::to_string(1000 + i) + ".jpg";
        files.push_back(thumbnails ? with_thumbnail(name) : make_file(name));
    }
    return files;
}

// The placeholder picture kind an element shows, by its picture's size.
bool shows_placeholder(const te::texture_state& element, int kind)
{
    // Only sizes are compared, so kinds whose pictures are equally large cannot be told apart
    // here. The completeness check keeps a picture that failed to load from matching an element
    // that is just as empty.
    const pix::image expected = te::load_placeholder_png(kind);
    return element.placeholder && !element.item && expected.is_complete() &&
           element.picture.width() == expected.width() && element.picture.height() == expected.height();
}

TEST(Placeholders, EachKindHasItsPictureAndOthersTheFloppyDisk)
{
    // Kinds 101 and 0 have no picture of their own and come back with the 300 x 298 size of kind
    // 5; the other three kinds each have a size that identifies them.
    const struct {
        int kind;
        std::uint32_t width, height;
    } cases[] = {{1, 300, 300}, {2, 256, 256}, {3, 300, 190}, {5, 300, 298}, {101, 300, 298}, {0, 300, 298}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const pix::image picture = te::load_placeholder_png(c.kind);
        ASSERT_TRUE(picture.is_complete());
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
    }
}

TEST(DisplayUpdate, OneAudioFileGivesItsPictureThenTheVisualisation)
{
    browsing b;
    auto song = with_thumbnail("song.mp3");
    list_and_select(b, {song});
    const auto& elements = b.state.media().elements();
    // The size is asserted, not merely expected, because the lines below index both elements and
    // would read past the end of a shorter list.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]->item, song);
    EXPECT_FALSE(elements[0]->visualisation);
    EXPECT_TRUE(elements[1]->visualisation);
    EXPECT_EQ(b.state.media().shown_item(), song);
    EXPECT_EQ(b.queues.commands.size(), 1u) << "the song is opened in the player";
}

// One selection of photos and what the display makes of it; each row of the table below runs as a
// test of its own.
struct montage_case {
    const char* name;
    int photos;
    bool thumbnails;
    std::size_t elements;
    int placeholder;  // 0: a montage of the photos
};

// The first two rows sit on either side of the limit: 63 photos give 63 elements, one more
// collapses them all into a single placeholder. The third row is far below the limit and still
// gets the placeholder, because its photos have no thumbnails to show.
const montage_case montage_cases[] = {
    {"SixtyThreeMakeAMontage", 63, true, 63, 0},
    {"SixtyFourMakeAPlaceholder", 64, true, 1, 1},
    {"TwoWithoutThumbnailsMakeThePhotoPlaceholder", 2, false, 1, 1},
};

class DisplayMontage : public testing::TestWithParam<montage_case> {};

TEST_P(DisplayMontage, ShowsLoadedPhotosTogetherBelowSixtyFour)
{
    const montage_case& c = GetParam();
    browsing b;
    list_and_select(b, photos(c.photos, c.thumbnails));
    const auto& elements = b.state.media().elements();
    ASSERT_EQ(elements.size(), c.elements);
    EXPECT_EQ(b.state.media().shown_item(), nullptr);
    // A montage element carries its photo as its item, while a placeholder carries none, which
    // shows_placeholder checks as well.
    if (c.placeholder)
        EXPECT_TRUE(shows_placeholder(*elements[0], c.placeholder));
    else
        for (const auto& element : elements)
            EXPECT_TRUE(element->item);
    EXPECT_TRUE(b.queues.commands.empty()) << "nothing to play";
}

// The generator turns each row's name into part of the test's name, so a new row needs a unique
// name made of letters and digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Selections, DisplayMontage, testing::ValuesIn(montage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayUpdate, PlaceholderKindFollowsWhatIsSelected)
{
    const struct {
        const char* name;
        std::vector<std::string> files;
        int folders;
        int kind;
    } cases[] = {
        {"FolderAndFile", {"a.jpg"}, 1, 1},        // the file's kind: the folder breaks the montage
        {"OnlyFolders", {}, 2, 0},
        {"PhotoAndVideoWithoutThumbnail", {"a.jpg", "b.mp4"}, 0, 101},
        {"DocumentsOnly", {"a.txt", "b.txt"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh browsing state, so neither elements nor a selection carry
        // over from the case before.
        browsing b;
        std::vector<std::shared_ptr<te::file_item>> files;
        for (const std::string& name : c.files)
            files.push_back(make_file(name));
        std::vector<std::shared_ptr<te::folder_item>> folders;
        for (int i = 0; i < c.folders; ++i) {
            te::listed_folder listed;
            listed.folder = te::folder_path("/pictures/f" + std::to_string(i));
            folders.push_back(std::make_shared<te::folder_item>(listed));
        }
        list_and_select(b, files, folders);
        const auto& elements = b.state.media().elements();
        ASSERT_EQ(elements.size(), 1u);
        // Kinds 101 and 0 load a picture of the same size as kind 5, so they are compared as 5.
        // The rows expecting 101 and 0 therefore pass on the same picture size, and only kind 1 is
        // told apart from them.
        const int expected = c.kind == 101 || c.kind == 0 ? 5 : c.kind;  // 227 stands for any other kind
        EXPECT_TRUE(shows_placeholder(*elements[0], expected));
    }
}

TEST(DisplayUpdate, RepeatedUpdateReusesElementsAndLeavesThePlayerAlone)
{
    for (const char* name : {"a.jpg", "clip.mp4", "song.mp3"}) {
        SCOPED_TRACE(name);
        browsing b;
        list_and_select(b, {with_thumbnail(name)});
        // This has to be a copy of the list: a reference would follow the update and compare the
        // list with itself. The comparison below is of pointers, so elements rebuilt with equal
        // content would fail it.
        const auto before = b.state.media().elements();
        // The count is a baseline because selecting already posts an open command for the audio
        // file and the video, but none for the photo.
        const std::size_t posted = b.queues.commands.size();
        // Selecting has already reported display changes and may have signalled a layout. Both are
        // cleared so that the checks below see only what update_display does.
        b.shell.display_changes.clear();
        b.context.events.layout.reset();

        b.state.playback().update_display();
        EXPECT_EQ(b.state.media().elements(), before) << "the same element objects";
        ASSERT_EQ(b.shell.display_changes.size(), 1u);
        EXPECT_EQ(b.shell.display_changes[0], std::make_pair(false, false));
        EXPECT_EQ(b.queues.commands.size(), posted) << "a rating click must not restart playback";
        EXPECT_TRUE(b.context.events.layout.try_wait());
    }
}

// A player for the test's staged commands, on the browsing state's clock,
// playing into a fake device; its threads never run.
struct test_player {
    // The player is built from the context and the device, so both are declared before it: members
    // are constructed in order of declaration and destroyed in reverse. The clock is the caller's
    // and must outlive this object, which is why the tests declare the player after the browsing
    // state.
    explicit test_player(te::av_clock& clock) : player(context, clock, [] {}, device) {}
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::fake_audio_output device;
    te::av_player player;
};

TEST(DisplayUpdate, AShownVideoOpensPlayingOnlyWhenPlayIsWanted)
{
    // Either condition alone keeps the video paused: play not wanted in the items view, or play
    // wanted while the settings view is shown.
    const struct {
        const char* name;
        bool wanted;
        int view;
        int state;
    } cases[] = {{"Wanted", true, te::view_mode::items, te::av_clock::state_playing},
                 {"Paused", false, te::view_mode::items, te::av_clock::state_paused},
                 {"InSettings", true, te::view_mode::settings, te::av_clock::state_paused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        browsing b;
        // The wish to play and the view are both in place before the selection, since selecting
        // the clip is what posts the open command.
        b.state.media().set_play_requested(c.wanted);
        b.state.navigation().show_view(c.view);
        // The player really opens this clip, so it needs a folder with an actual file; a bare name
        // is enough for tests that leave the commands staged.
        auto clip = make_file("clip.mp4", std::string(TSV_FIXTURES_DIR) + "/player");
        list_and_select(b, {clip});
        ASSERT_EQ(b.queues.commands.size(), 1u);
        test_player p(b.clock);
        b.queues.run_commands(p.player);
        EXPECT_EQ(b.clock.state.load(), c.state);
        EXPECT_FALSE(b.state.media().is_open()) << "the snapshot arrives through the user-interface queue";
        b.async.run_ui();
        EXPECT_TRUE(b.state.media().info().has_video);
        p.player.close();
    }
}

TEST(DisplayUpdate, AFileThatCannotBePlayedIsSkippedWithItsReason)
{
    // The mode decides what a running slideshow does after the failure: with 1 it steps on to
    // b.jpg and keeps running, with 2 it stays on the broken item and ends. Without a slideshow
    // the item simply stays.
    const struct {
        const char* name;
        int mode;
        bool slideshow;
        const char* shown_after;
        bool runs_after;
    } cases[] = {{"SlideshowSteppingOn", 1, true, "b.jpg", true},
                 {"SlideshowRepeatingTheItem", 2, true, "broken.mkv", false},
                 {"NoSlideshow", 1, false, "broken.mkv", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::temp_folder folder;
        // The file exists, so opening it gets as far as the player, but 1024 equal bytes are no
        // video despite the extension.
        folder.write("broken.mkv", std::string(1024, '\x1a'));
        browsing b;
        auto broken = make_file("broken.mkv", folder.path());
        auto photo = make_file("b.jpg", folder.path());
        te::item_set listed;
        listed.files = {broken, photo};
        // Both files are listed, so that a slideshow has a photo to step to after the broken file.
        b.state.selection().show(listed, te::search_t{});
        b.state.navigation().show_view(te::view_mode::items);
        b.options.auto_play = c.mode;
        if (c.slideshow)
            b.state.media().start_slideshow();
        b.state.media().set_play_requested(true);
        b.state.selection().select(broken, false, false);
        ASSERT_EQ(b.queues.commands.size(), 1u);
        test_player p(b.clock);
        // The failure happens here, on the test's own thread; its outcome reaches the browsing
        // state when the user-interface queue is run next.
        b.queues.run_commands(p.player);
        b.async.run_ui();
        EXPECT_EQ(std::string(b.state.media().shown_item()->name.c_str()), c.shown_after);
        EXPECT_EQ(b.state.media().slideshow(), c.runs_after);
        EXPECT_EQ(b.clock.state.load(), te::av_clock::state_closed);
        EXPECT_FALSE(b.state.media().plays());
        // Once the slideshow has moved on, the photo is the shown item, so the error is checked
        // only where the broken file stays.
        if (std::string(c.shown_after) == "broken.mkv") {
            EXPECT_NE(b.state.media().info().error, "") << "the reason stays for the panel";
        }
    }
}

TEST(DisplayUpdate, ASnapshotForAnItemNoLongerShownIsDropped)
{
    browsing b;
    const std::string folder = std::string(TSV_FIXTURES_DIR) + "/player";
    auto clip = make_file("clip.mp4", folder);
    auto photo = make_file("b.jpg", folder);
    te::item_set listed;
    listed.files = {clip, photo};
    b.state.selection().show(listed, te::search_t{});
    b.state.selection().select(clip, false, false);
    test_player p(b.clock);
    // This opens the clip and leaves its snapshot waiting on the user-interface queue; the
    // selection must change before that queue runs, or nothing would be stale.
    b.queues.run_commands(p.player);
    b.state.selection().select(photo, false, false);  // before the snapshot came back
    b.async.run_ui();
    EXPECT_FALSE(b.state.media().is_open());
    // A second run is needed for the commands staged since the first one, which leave the clock
    // closed.
    b.queues.run_commands(p.player);
    EXPECT_EQ(b.clock.state.load(), te::av_clock::state_closed) << "the player closed the clip";
}

TEST(DisplayUpdate, LeavingAPlayingVideoRemembersItsPlaceAndClosesIt)
{
    browsing b;
    auto clip = with_thumbnail("clip.mp4");
    auto photo = with_thumbnail("b.jpg");
    te::item_set listed;
    listed.files = {clip, photo};
    b.state.selection().show(listed, te::search_t{});
    b.state.selection().select(clip, false, false);
    // The player opened it and plays at 75.6 s.
    te::av_media_info info;
    // No player runs here: the open state is put together by hand. The clock's path has to be the
    // clip's, because a position is stored only for the item the clock names as open.
    info.has_video = true;
    info.end = 600;
    b.state.media().set_info(info);
    b.clock.set_media_path(clip->path());
    b.clock.state = te::av_clock::state_playing;
    b.state.media().set_last_position(75.6);
    // Selecting the clip staged work of its own. Emptying both queues makes the counts of one at
    // the end belong to leaving the video.
    b.queues.commands.clear();
    b.queues.previews.clear();

    b.state.selection().select(photo, false, false);
    // The fallback of -1 tells a missing value from a stored 0; 75.6 seconds is kept as 75, cut
    // and not rounded.
    EXPECT_EQ(clip->properties.get_int(prop::media_position, -1), 75);
    EXPECT_FALSE(b.state.media().is_open()) << "the snapshot of the video is gone";
    EXPECT_EQ(b.state.media().shown_item(), photo);
    EXPECT_EQ(b.queues.commands.size(), 1u) << "the player closes the video";
    EXPECT_EQ(b.queues.previews.size(), 1u) << "the preview decoder closes";
}

// The grey level at the middle of `picture`: the steps fixture's frames are
// grey 16 + 20 x the second they are shown at.
int media_display_middle_grey(const pix::image& picture)
{
    pix::codecs codecs;
    const pix::surface frame = codecs.decode_surface_from_image(picture, {1024, 1024});
    // A picture that does not decode gives -1, which no expectation accepts: the lowest is 16 with
    // a tolerance of 4.
    if (!frame.is_valid())
        return -1;
    // Four bytes a pixel, and the first channel is enough because the frame is grey. In a row 256
    // pixels wide the middle one starts at byte 512.
    return frame.row(frame.height / 2)[frame.width / 2 * 4];
}

TEST(HoverPreview, EachOffsetAlongTheVideoBecomesItsFrameFromOneOpenDecoder)
{
    browsing b;
    auto clip = make_file("steps.mkv", std::string(TSV_FIXTURES_DIR) + "/av");
    const te::av_format_decoder* opened = nullptr;
    // Offsets are parts of the 100 passed below, and each tenth of the width is one second of the
    // video: 55 falls within second 5, whose grey is 16 + 20 * 5 = 116. The order jumps back from
    // 90 to 0, so the one open decoder has to seek backwards too.
    const struct {
        int offset, second;
    } cases[] = {{10, 1}, {90, 9}, {0, 0}, {55, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        b.state.playback().grab_hover_preview(clip, c.offset, 100);
        ASSERT_EQ(b.queues.previews.size(), 1u);
        b.queues.run_previews();
        ASSERT_TRUE(b.queues.slot);
        // The pointer does not own the decoder; the slot does. It is taken on the first pass, and
        // the later passes compare against it.
        if (!opened)
            opened = b.queues.slot.get();
        EXPECT_EQ(b.queues.slot.get(), opened) << "the file stays open between offsets";
        b.async.run_ui();
        ASSERT_TRUE(clip->thumbnail.is_complete());
        EXPECT_LE(std::max(clip->thumbnail.width(), clip->thumbnail.height()), 256u);
        // Neighbouring seconds differ by 20 grey levels, so a tolerance of 4 allows for lossy
        // encoding without accepting the wrong frame.
        EXPECT_NEAR(media_display_middle_grey(clip->thumbnail), 16 + 20 * c.second, 4);
    }
    EXPECT_TRUE(b.context.events.repaint.try_wait());
    EXPECT_EQ(opened->decode.video_threads(), 1) << "previews decode on one thread each: many run at once";
}

TEST(RememberMediaPosition, StoresWholeSecondsOfTheOpenItemOnly)
{
    browsing b;
    auto clip = make_file("clip.mp4");
    auto other = make_file("other.mp4");
    // The clock's path says which item is open. The position belongs to that item alone, so asking
    // for the other file must store nothing, and a null item must be accepted.
    b.clock.set_media_path(clip->path());
    b.state.media().set_last_position(12.9);

    b.state.playback().remember_media_position(other);
    EXPECT_TRUE(other->properties.is_null(prop::media_position)) << "not the open media";
    b.state.playback().remember_media_position(nullptr);

    b.state.playback().remember_media_position(clip);
    // The whole seconds are cut, not rounded: 12.9 is stored as 12.
    EXPECT_EQ(clip->properties.get_int(prop::media_position, -1), 12);
    EXPECT_TRUE(b.context.events.database_maintenance.try_wait()) << "the row is written";
}

}  // namespace
