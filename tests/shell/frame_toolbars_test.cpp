// The main window's toolbars as data and their refresh: which version
// counts as newer, when the update and tests buttons show, the button
// images and enabled states over the browsing state, and the count, sort
// and title texts.
#include "shell/frame_title.h"
#include "shell/frame_toolbars.h"
#include "shell/version_check.h"

#include "catalogue/file_item.h"
#include "catalogue/search.h"
#include "foundation/folder_listing.h"
#include "render/command_ids.h"
#include "support/versions.h"
#include "views/view_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frame_toolbars_test {

namespace id = te::command_id;

// Tests the functions that turn given state into toolbar and title data. Each test fills an input
// struct or passes plain arguments, calls one of those functions and compares the returned values,
// so no window or widget is made here. image_of and enabled_of pick one command out of a refresh
// result and give nullopt when it is not listed, which makes an expectation on a missing button
// fail. Inputs start from their defaults and change field by field, so several expectations rest
// on those defaults.
std::optional<int> image_of(const te::toolbar_refresh& refresh, int command)
{
    for (const te::button_image& i : refresh.images)
        if (i.command == command)
            return i.image;
    return std::nullopt;
}

// Keeps "not listed" apart from "listed as disabled": nullopt does not equal false, so
// EXPECT_EQ(enabled_of(...), false) fails for a command that the refresh leaves out.
std::optional<bool> enabled_of(const te::toolbar_refresh& refresh, int command)
{
    for (const te::button_enabled& e : refresh.enabled)
        if (e.command == command)
            return e.enabled;
    return std::nullopt;
}

// Only the path is filled in, so the items in the title tests differ in nothing but their names,
// and no such file has to exist on disk.
std::shared_ptr<te::file_item> file(const std::string& name)
{
    te::listed_file listed;
    listed.path = te::file_path(te::folder_path("/pictures"), name);
    return std::make_shared<te::file_item>(listed);
}

TEST(FrameToolbars, NewerVersionComparesMajorThenMinor)
{
    // All rows are compared with 121.17. The major number decides first, so 120.99 is not newer
    // despite its higher minor, while 121.18 wins on the minor alone. A leading blank and a suffix
    // such as "-test" do not spoil the numbers; a text without two numbers, such as "121" or
    // "x.y", never counts as newer.
    const struct {
        const char* available;
        bool newer;
    } cases[] = {
        {"122.0", true},   {"121.18", true},  {"121.17", false}, {"121.16", false},
        {"120.18", false}, {"120.99", false}, {" 122.1", true},  {"121", false},
        {"", false},       {"x.y", false},    {"200.0-test", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::is_newer_version(c.available, "121.17"), c.newer) << c.available;
}

TEST(FrameToolbars, UpdateButtonOnlyForANewerVersionNotInstalledByItselfFromItsDay)
{
    // Taken from the running program's version, so the test need not change with it. Were that
    // version 121.17, older_major would be "120.18": lower by major, higher by minor.
    const auto [major, minor] = test_support::current_version_numbers();
    const std::string older_major = std::to_string(major - 1) + "." + std::to_string(minor + 1);
    // The rows that must stay hidden for another reason have update_min 0, so the day cannot be
    // what hides them.
    const struct {
        bool install_updates;
        std::string available;
        std::int64_t update_min;
        bool shown;
    } cases[] = {
        {false, test_support::newer_minor_version(), 100, true},
        {false, test_support::newer_major_version(), 99, true},
        {true, test_support::newer_major_version(), 0, false},   // installed by itself: never offered
        {false, test_support::current_version(), 0, false},      // the program's own version
        {false, older_major, 0, false},                          // an older major with a higher minor
        {false, test_support::newer_major_version(), 101, false},  // not before "UpdateMin"
    };
    for (const auto& c : cases) {
        te::toolbar_text_inputs in;
        in.install_updates = c.install_updates;
        in.available_version = c.available;
        in.update_min = c.update_min;
        // A fixed day makes the limit exact: update_min 99 and 100 show the button and 101 does
        // not, so the day itself is included.
        in.today = 100;
        EXPECT_EQ(te::toolbar_texts_for(in).update_shown, c.shown) << c.available << " " << c.update_min;
    }
}

TEST(FrameToolbars, TestsButtonOnlyWhileTestsAreOffered)
{
    te::toolbar_text_inputs in;
    EXPECT_FALSE(te::toolbar_texts_for(in).tests_shown);
    in.tests_offered = true;
    EXPECT_TRUE(te::toolbar_texts_for(in).tests_shown);
}

TEST(FrameToolbars, CountAndSortTexts)
{
    te::toolbar_text_inputs in;
    in.display.items = 3;
    in.display.total_bytes = 1536;
    in.sort_order = 6;
    // A copy of the results for the first inputs: the changes to the input below do not touch it,
    // so its sort_text can still be checked afterwards. 1536 bytes are 1.5 times 1024, hence
    // "1.5kb".
    const te::toolbar_texts texts = te::toolbar_texts_for(in);
    EXPECT_EQ(texts.count_text, "3 items (1.5kb)");
    in.display.items = 0;  // an empty result, or one of folders only
    in.display.total_bytes = 0;
    EXPECT_EQ(te::toolbar_texts_for(in).count_text, "0 items");
    // Bytes without items: the item count decides, and at 0 the size is left out whatever the
    // total says.
    in.display.total_bytes = 1536;
    EXPECT_EQ(te::toolbar_texts_for(in).count_text, "0 items");
    EXPECT_EQ(texts.sort_text, "Date create");
    // The position in this array is the sort order, so order 6 gives "Date create" as above. 10
    // and -1 lie just outside either end and give "Unknown".
    const char* expected[] = {"Default", "Shuffle",     "Size",          "Type",   "Location",
                              "Rating",  "Date create", "Date modified", "Camera", "Pixels"};
    for (int order = 0; order < 10; ++order)
        EXPECT_EQ(std::string(te::sort_button_text(order)), expected[order]);
    EXPECT_EQ(std::string(te::sort_button_text(10)), "Unknown");
    EXPECT_EQ(std::string(te::sort_button_text(-1)), "Unknown");
}

TEST(FrameToolbars, VolumeIconSteps)
{
    // The pairs sit on both sides of each step: 999 and up give 65, 888 to 998 give 64, 777 to 887
    // give 63, 666 to 776 give 62, and anything lower down to 0 gives 61.
    const std::pair<int, int> cases[] = {{1000, 65}, {999, 65}, {998, 64}, {888, 64}, {887, 63}, {777, 63},
                                         {776, 62},  {666, 62}, {665, 61}, {0, 61}};
    for (const auto& [volume, icon] : cases)
        EXPECT_EQ(te::volume_icon(volume), icon) << volume;
}

TEST(FrameToolbars, ImagesFollowPlaybackFullScreenVolumeAndAutoplay)
{
    // The defaults are the idle state. Image 65 for the volume is the one volume_icon gives from
    // 999 up.
    te::toolbar_inputs in;
    te::toolbar_refresh idle = te::refresh_toolbars(in);
    EXPECT_EQ(image_of(idle, id::play), 45);
    EXPECT_EQ(image_of(idle, id::full_screen), 22);
    EXPECT_EQ(image_of(idle, id::volume), 65);
    EXPECT_EQ(image_of(idle, id::repeat_toggle), 47);

    // Four inputs change at once because each is checked through a command of its own. Volume 0
    // gives 61, the lowest step.
    in.playing = true;
    in.full_screen = true;
    in.volume = 0;
    in.auto_play = 2;
    const te::toolbar_refresh busy = te::refresh_toolbars(in);
    EXPECT_EQ(image_of(busy, id::play), 42);
    EXPECT_EQ(image_of(busy, id::full_screen), 23);
    EXPECT_EQ(image_of(busy, id::volume), 61);
    EXPECT_EQ(image_of(busy, id::repeat_toggle), 48);
}

TEST(FrameToolbars, EnabledStatesOverTheSelectionAndTheDisplay)
{
    te::toolbar_inputs in;  // nothing selected, folders and other files shown, no media open
    const te::toolbar_refresh empty = te::refresh_toolbars(in);
    for (const int dropdown : {id::open_menu, id::tools_menu, id::tag_menu})
        EXPECT_EQ(enabled_of(empty, dropdown), false) << dropdown;
    EXPECT_EQ(enabled_of(empty, id::play), false);
    // The volume button stays enabled with nothing selected and no media open, unlike the others
    // checked here.
    EXPECT_EQ(enabled_of(empty, id::volume), true);
    EXPECT_EQ(enabled_of(empty, id::edit), false);

    in.selection_empty = false;
    in.display_has_media = true;
    in.can_edit = true;
    const te::toolbar_refresh selected = te::refresh_toolbars(in);
    for (const int dropdown : {id::open_menu, id::tools_menu, id::tag_menu})
        EXPECT_EQ(enabled_of(selected, dropdown), true) << dropdown;
    EXPECT_EQ(enabled_of(selected, id::play), true);
    EXPECT_EQ(enabled_of(selected, id::edit), true);

    // A fresh input, so nothing carries over from the selection above: an open media file alone is
    // enough to enable play.
    te::toolbar_inputs media_only;
    media_only.media_open = true;
    EXPECT_EQ(enabled_of(te::refresh_toolbars(media_only), id::play), true);
}

TEST(FrameToolbars, ButtonTables)
{
    // Keeps the order of the table, so the comparisons below fail on a moved button as well as on
    // a missing one.
    const auto commands = [](te::frame_toolbar which) {
        std::vector<int> out;
        for (const te::frame_button& b : te::frame_buttons(which))
            out.push_back(b.command);
        return out;
    };
    // The ids are written as numbers instead of through the id namespace, so a changed value of a
    // command constant is noticed here too.
    EXPECT_EQ(commands(te::frame_toolbar::browse), (std::vector<int>{40006, 40008, 40019, 2051, 40572}));
    EXPECT_EQ(commands(te::frame_toolbar::folder), (std::vector<int>{40005, 40471, 40472, 2050}));
    EXPECT_EQ(commands(te::frame_toolbar::media),
              (std::vector<int>{40473, 40474, 0, 40385, 40545, 40514, 40515, 40386, 40387, 0, 40512, 40188, 40513,
                                0, 40184, 40189, 40185}));
    EXPECT_EQ(commands(te::frame_toolbar::view), (std::vector<int>{40010, 2048, 2049, 40255}));
    std::vector<int> drop_downs;
    // The order of this list decides the order of the expected ids: 40572 comes from browse, 2050
    // from folder, 40385 to 40387 from media, and 2048 and 2049 from view.
    for (const auto which : {te::frame_toolbar::browse, te::frame_toolbar::folder, te::frame_toolbar::media,
                             te::frame_toolbar::view})
        for (const te::frame_button& b : te::frame_buttons(which))
            if (b.drop_down)
                drop_downs.push_back(b.command);
    EXPECT_EQ(drop_downs, (std::vector<int>{40572, 2050, 40385, 40386, 40387, 2048, 2049}));
    // Entries with command 0 take up a place in the table, so index 3 is 40385, the entry after
    // the first 0.
    EXPECT_STREQ(te::frame_buttons(te::frame_toolbar::media)[3].text, "Open");
    EXPECT_TRUE(te::large_icons(te::frame_toolbar::browse));
    EXPECT_FALSE(te::large_icons(te::frame_toolbar::view));
}

TEST(FrameTitle, TextAndIconByViewMode)
{
    const te::search_t folder = te::search_t::parse("/");
    const std::vector<std::shared_ptr<te::file_item>> none;
    const te::frame_title items = te::title_for(te::view_mode::items, folder, nullptr, none);
    EXPECT_EQ(items.text, "/");
    EXPECT_EQ(items.icon, 21) << "a search with folders";
    // A search without terms gets 57, the same icon as a plain text term in the next test.
    EXPECT_EQ(te::title_for(te::view_mode::items, te::search_t{}, nullptr, none).icon, 57);

    const auto photo = file("a.jpg");
    const auto song = file("b.mp3");
    const auto notes = file("c.txt");
    // The text comes from the open item and the icon from the selection, so the two can describe
    // different files: here the photo's path stands beside the song's icon. The text file at the
    // front of the selection is passed over.
    const te::frame_title media = te::title_for(te::view_mode::media, folder, photo.get(), {notes, song, photo});
    EXPECT_EQ(media.text, "/pictures/a.jpg");
    EXPECT_EQ(media.icon, 1) << "the first media file of the selection: the song";
    // With no open item the text falls back to that of the search.
    EXPECT_EQ(te::title_for(te::view_mode::edit, folder, nullptr, {notes}).text, "/");
    EXPECT_EQ(te::title_for(te::view_mode::edit, folder, nullptr, {notes}).icon, 16);
    EXPECT_EQ(te::title_for(te::view_mode::media, folder, nullptr, {file("d.mp4")}).icon, 74);

    const struct {
        int mode;
        const char* text;
        int icon;
    } pages[] = {{te::view_mode::about, "About", 86}, {te::view_mode::settings, "Settings", 40},
                 {te::view_mode::tests, "Testing", 8}};
    // Each page is given an open item and a selection on purpose: its title and icon must come
    // from the mode alone.
    for (const auto& page : pages) {
        const te::frame_title title = te::title_for(page.mode, folder, photo.get(), {photo});
        EXPECT_EQ(title.text, page.text);
        EXPECT_EQ(title.icon, page.icon);
    }
}

TEST(FrameTitle, SearchIconFromTheFirstKeyedTerm)
{
    const std::vector<std::shared_ptr<te::file_item>> none;
    const te::search_t rated = te::search_t::parse("Rating:4");
    // These two checks stop the test before terms[0] is indexed or its key is dereferenced.
    ASSERT_FALSE(rated.terms.empty());
    ASSERT_NE(rated.terms[0].value.key, nullptr);
    const int key_icon = rated.terms[0].value.key->icon;
    // The expected icon is read from the key itself instead of being repeated here. The one
    // exception is a key whose icon is 67, for which the title shows 57.
    EXPECT_EQ(te::title_for(te::view_mode::items, rated, nullptr, none).icon, key_icon == 67 ? 57 : key_icon);
    EXPECT_EQ(te::title_for(te::view_mode::items, te::search_t::parse("holiday"), nullptr, none).icon, 57)
        << "a text term names no key";
}

}  // namespace frame_toolbars_test
