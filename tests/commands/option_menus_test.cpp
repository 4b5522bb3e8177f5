// The drop-down menus built as they open (item counts, "Open", "Tag"), the
// audio popups of the media menu, and the texts of the seven menus.
#include "commands/command_fixture.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/media_menu_popups.h"
#include "commands/menu_layout.h"
#include "commands/option_menus.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "media/av_session.h"
#include "media/pulse_audio_output.h"
#include "platform/application_registry.h"
#include "render/command_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace option_menus_test {

using browsing_test::make_file;

// Separators come out as empty strings, so a comparison with a full list also checks where they
// stand.
std::vector<std::string> texts_of(const te::popup_command_menu& menu)
{
    std::vector<std::string> out;
    for (const auto& entry : menu.entries())
        out.push_back(entry.text);
    return out;
}

// A registry with fixed answers: two programs for JPEG, one for other types. It keeps the types
// asked for and the launches requested, so a test can check both without a program starting.
class fake_programs final : public platform::application_registry_i {
public:
    std::vector<std::string> programs_for(const std::string&) override { return {}; }
    std::vector<platform::program_handler> handlers_for(const std::string& type) override
    {
        asked.push_back(type);
        if (type == "image/jpeg")
            return {{"viewer.desktop", "Image Viewer", true}, {"painter.desktop", "Painter", false}};
        return {{"files.desktop", "Files", true}};
    }
    std::string content_type_of_name(const std::string& name) override
    {
        // The match is on the exact ending, case included: "a.jpg" gives image/jpeg, "a.JPG" the
        // empty type.
        return name.ends_with(".jpg") ? "image/jpeg" : name.ends_with(".mp3") ? "audio/mpeg" : "";
    }
    platform::io_result launch(const std::string& id, const std::vector<std::string>& files) override
    {
        launched.emplace_back(id, files);
        return platform::io_result::success();
    }
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, std::vector<std::string>>> launched;
};

class OptionMenus : public testing::Test {
protected:
    void show(te::item_set items)
    {
        d.world.state.selection().show(std::move(items), te::search_t::parse("/pictures"));
    }

    commands_test::dispatch d;
};

TEST_F(OptionMenus, CountMenuOmitsMissingValueEntriesThatCountZero)
{
    // Neither file is a media file, so the missing-value entries would count zero and are left
    // out, while the duplicates, sidecars, large and flagged entries stay with their zero.
    te::item_set others;
    others.files = {make_file("notes.txt"), make_file("list.csv")};
    show(others);
    const std::vector<std::string> plain = texts_of(te::item_count_menu(d.world.state, d.commands));
    const std::vector<std::string> expected = {"Show duplicates markers in red (0 items)",
                                               "Show sidecars markers in green (0 items)",
                                               "Highlight large items in yellow (0 items)",
                                               "",
                                               "Show items in subfolders (flatten)",
                                               "Show 0 items flagged for action",
                                               "Show 0 items flagged for delete",
                                               "",
                                               "Small font",
                                               "Medium font",
                                               "Large font"};
    EXPECT_EQ(plain, expected);

    te::item_set photos;
    photos.files = {make_file("a.jpg"), make_file("b.jpg"), make_file("c.txt")};
    // The size makes b.jpg the one large item of the three, which gives "(1 items)" below; c.txt
    // is not a media file, so the missing-value entries count 2 and not 3.
    photos.files[1]->size = 100;
    show(photos);
    const te::popup_command_menu menu = te::item_count_menu(d.world.state, d.commands);
    const std::vector<std::string> texts = texts_of(menu);
    for (const char* entry : {"Show 2 untagged items", "Show 2 unlocated items", "Show 2 unrated items",
                              "Show 2 uncredited items", "Highlight large items in yellow (1 items)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), entry), texts.end()) << entry;
    EXPECT_EQ(menu.entries()[0].id, te::command_id::show_duplicate_markers);
    EXPECT_EQ(menu.entries()[3].id, 2900) << "the separator takes the first action id";
}

TEST_F(OptionMenus, MissingValueEntryShowsTheMediaFilesWithoutTheProperty)
{
    te::item_set photos;
    photos.files = {make_file("a.jpg")};
    show(photos);
    // Copied before the entry runs, because running it changes the navigation's search; the
    // expected search is this one plus the two conditions the entry adds.
    const te::search_t before = d.world.state.navigation().search();
    te::popup_command_menu menu = te::item_count_menu(d.world.state, d.commands);
    const auto untagged = std::find_if(menu.entries().begin(), menu.entries().end(),
                                       [](const auto& e) { return e.text == "Show 1 untagged items"; });
    ASSERT_NE(untagged, menu.entries().end());
    ASSERT_TRUE(menu.run(untagged->id));
    te::search_t expected = before;
    expected.add_without(prop::keys_by_code(prop::make_code('g', 't')));
    expected.set_media_filter();
    EXPECT_EQ(d.world.state.navigation().search().compare(expected), 0) << d.world.state.navigation().search().text();
}

TEST_F(OptionMenus, OpenWithListsTheProgramsOfTheContentTypeAndStartsThemWithThePaths)
{
    fake_programs programs;
    te::item_set items;
    items.files = {make_file("a.jpg"), make_file("b.jpg")};
    show(items);
    // false replaces the selection instead of extending it. Both files must be selected for both
    // paths to reach the program.
    d.world.state.selection().select_items(d.world.state.selection().items().items(), false);
    te::popup_command_menu menu = te::open_with_menu(d.world.state, d.commands, programs);
    EXPECT_EQ(programs.asked, std::vector<std::string>{"image/jpeg"}) << "no item shown: as for a JPEG";
    EXPECT_EQ(texts_of(menu), (std::vector<std::string>{"with Image Viewer", "with Painter", "", "Containing Folder",
                                                         "Open in google maps", "In file browser", "Properties"}));
    EXPECT_EQ(menu.entries()[3].id, te::command_id::containing_folder);
    ASSERT_TRUE(menu.run(menu.entries()[1].id));
    ASSERT_EQ(programs.launched.size(), 1u);
    EXPECT_EQ(programs.launched[0].first, "painter.desktop");
    EXPECT_EQ(programs.launched[0].second, (std::vector<std::string>{"/pictures/a.jpg", "/pictures/b.jpg"}));
}

TEST_F(OptionMenus, OpenWithAFolderSelectedListsTheProgramsOfFolders)
{
    fake_programs programs;
    te::listed_folder listed;
    listed.folder = te::folder_path("/pictures/trip");
    te::item_set items;
    items.folders = {std::make_shared<te::folder_item>(listed)};
    show(items);
    d.world.state.selection().select_items(d.world.state.selection().items().items(), false);
    const te::popup_command_menu menu = te::open_with_menu(d.world.state, d.commands, programs);
    EXPECT_EQ(programs.asked, std::vector<std::string>{"inode/directory"});
    EXPECT_EQ(menu.entries()[0].text, "with Files");
    // Asked directly for a file name with the last argument false, the type comes from the
    // registry's own lookup by name: "song.mp3" gives audio/mpeg.
    EXPECT_EQ(te::open_with_content_type(programs, "song.mp3", false), "audio/mpeg");
}

// The toolbar's "Open" menu offers its programs by the rule that greys
// "Open with": no program is offered for an item of an online listing.
TEST_F(OptionMenus, OpenMenuOffersProgramsWhereOpenWithIsEnabled)
{
    fake_programs programs;
    te::item_set items;
    items.files = {make_file("a.jpg"), make_file("b.jpg")};
    items.files[1]->origin = te::origin_cloud_listing;
    show(items);
    const auto open_with = te::make_command(te::command_id::open_with, 'I');
    // `selected` holds positions in the files shown, 0 for a.jpg and 1 for b.jpg. One online item
    // among the selected is enough to grey the programs, as the third case shows.
    const struct {
        const char* name;
        std::vector<std::size_t> selected;  // of a (local), b (online listing)
        bool offered;
    } cases[] = {
        {"a local photo", {0}, true},
        {"a photo of an online listing", {1}, false},
        {"both", {0, 1}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<te::drawable_item>> chosen;
        for (std::size_t at : c.selected)
            chosen.push_back(d.world.state.selection().items().files[at]);
        d.world.state.selection().select_items(chosen, false);
        // The guard is needed for the last case: back() of an empty vector is undefined. That case
        // therefore runs with no shown item set by this step.
        if (!chosen.empty())
            d.world.state.media().set_shown_item(d.world.state.selection().items().files[c.selected.back()]);
        const te::popup_command_menu menu = te::open_with_menu(d.world.state, d.commands, programs);
        // The program is listed in each case and only its enabled state differs. The assertion
        // stops the test otherwise, since the next check would be reading some other entry.
        ASSERT_EQ(menu.entries()[0].text, "with Image Viewer");
        EXPECT_EQ(menu.entries()[0].enabled, c.offered);
        EXPECT_EQ(open_with->enabled(d.world.state), c.offered) << "the main menu's \"Open with\"";
    }
}

TEST_F(OptionMenus, TagMenuListsTheFavouritesGreyedWithoutASelection)
{
    // The favourites are one text split at commas; the blank after the comma is dropped, so the
    // entry reads "travel" and not " travel".
    d.world.options.change_texts([](te::settings::texts& t) { t.favourite_tags = "family, travel"; });
    te::item_set items;
    items.files = {make_file("a.jpg")};
    show(items);
    d.world.state.selection().select_items({}, /*extend=*/false);  // the photo the new list selected, let go
    const te::popup_command_menu idle = te::tag_menu(d.world.state, d.commands);
    EXPECT_EQ(texts_of(idle), (std::vector<std::string>{"family", "travel", "", "Tag..."}));
    EXPECT_FALSE(idle.entries()[0].enabled);
    EXPECT_FALSE(idle.entries()[1].enabled);
    EXPECT_EQ(idle.entries()[3].id, te::command_id::tag);

    // `idle` was built without a selection, so a second menu has to be built to see the new state.
    d.world.state.selection().select_items(d.world.state.selection().items().items(), false);
    const te::popup_command_menu selected = te::tag_menu(d.world.state, d.commands);
    EXPECT_TRUE(selected.entries()[0].enabled);
}

// The entry ids of `menu`'s top level, and the sub-menu titled `title`.
const te::menu_entry* sub_menu(const te::menu_entry& menu, const QString& title)
{
    // Only the top level is searched. The mark is removed from a copy, and every "&" goes, so
    // "&Audio tracks" matches "Audio tracks". The result points into `menu.children` and is void
    // once that vector changes.
    for (const auto& item : menu.children)
        if (QString(item.text).remove('&') == title)
            return &item;
    return nullptr;
}

TEST(MediaMenuPopups, TracksAndDevicesGoBeforeToggleVolume)
{
    te::taken_mnemonics taken;
    // Kept unchanged: each case below starts from a fresh copy, since add_media_popups changes the
    // menu it is given.
    const te::menu_entry built = te::build_menu(40002, taken);
    const std::vector<te::audio_device> one = {{"", "Default"}};
    // The first device has no description, to bring out the "Default" text; the second has an "&",
    // which must be doubled to show in a menu.
    const std::vector<te::audio_device> two = {{"", ""}, {"sink.usb", "USB & Speakers"}};

    te::av_media_info plain;
    plain.audio_streams = {{1, "English"}};
    te::menu_entry menu = built;
    EXPECT_TRUE(te::add_media_popups(menu, plain, one).empty());
    EXPECT_EQ(menu.children.size(), built.children.size()) << "one stream, one device: nothing added";

    te::av_media_info two_audio;
    two_audio.video_streams = {{0, ""}};
    two_audio.audio_streams = {{1, "English"}, {2, "French"}};
    menu = built;
    const auto table = te::add_media_popups(menu, two_audio, two);
    // The table maps a device's place in the list to its id. The place plus 2800 is the entry's
    // command id, so 2801 stands for place 1, "sink.usb".
    EXPECT_EQ(table, (std::map<int, std::string>{{0, ""}, {1, "sink.usb"}}));
    const te::menu_entry* tracks = sub_menu(menu, "Audio tracks");
    const te::menu_entry* devices = sub_menu(menu, "Audio output devices");
    ASSERT_NE(tracks, nullptr);
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(tracks->children.size(), 2u);
    // Ids are 2700 plus the stream number: the video stream has number 0, so the audio streams 1
    // and 2 give 2701 and 2702. Counting from the first audio stream would give 2700.
    EXPECT_EQ(tracks->children[0].id, 2701) << "numbered by the container's stream number";
    EXPECT_EQ(tracks->children[1].id, 2702);
    EXPECT_EQ(tracks->children[1].text, "Audio track 2 French");
    ASSERT_EQ(devices->children.size(), 2u);
    EXPECT_EQ(devices->children[0].text, "Default") << "a device without description";
    EXPECT_EQ(devices->children[1].id, 2801);
    EXPECT_EQ(devices->children[1].text, "USB && Speakers");
    const auto at = [&](int id) {
        return std::find_if(menu.children.begin(), menu.children.end(), [id](const auto& e) { return e.id == id; }) -
               menu.children.begin();
    };
    // The children lie in one contiguous vector, so the distance from data() is the position.
    // `menu` must not change between sub_menu and this line.
    const auto tracks_at = tracks - menu.children.data();
    const auto devices_at = devices - menu.children.data();
    EXPECT_EQ(devices_at, tracks_at + 1);
    EXPECT_EQ(at(40513), devices_at + 1);
    // A popup's id is 10000 plus its own top-level position, for example 10006 at position 6.
    EXPECT_EQ(tracks->id, 10000 + tracks_at);

    // Two video streams with a single audio stream: the popup is added although there is no choice
    // of track, and it has no entries. Code that walks the popups has to accept an empty one.
    te::av_media_info two_video;
    two_video.video_streams = {{0, ""}, {1, ""}};
    two_video.audio_streams = {{2, ""}};
    menu = built;
    (void)te::add_media_popups(menu, two_video, one);
    const te::menu_entry* empty = sub_menu(menu, "Audio tracks");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->children.empty());
}

TEST(MediaMenuPopups, EntriesPastTheBoundCommandsAreGreyed)
{
    commands_test::dispatch d;
    // Without this no id would be bound, and the state pass would grey every device entry, the
    // first 64 included.
    te::register_frame_commands(d.commands);
    te::taken_mnemonics taken;
    te::menu_entry menu = te::build_menu(40002, taken);
    std::vector<te::audio_device> devices(66, te::audio_device{"sink", "Sink"});
    (void)te::add_media_popups(menu, te::av_media_info{}, devices);
    te::update_menu_state(menu, d.commands);
    const te::menu_entry* outputs = sub_menu(menu, "Audio output devices");
    ASSERT_NE(outputs, nullptr);
    ASSERT_EQ(outputs->children.size(), 66u);
    // With ids from 2800 up, place 63 is id 2863, the last one bound, and place 64 is 2864.
    EXPECT_TRUE(outputs->children[63].enabled);
    EXPECT_FALSE(outputs->children[64].enabled) << "the 65th device has no command";
}

// The top-level and sub-menu entries of `menu` as "id text" lines, the
// mnemonic marks and keys dropped.
std::vector<std::string> lines_of(const te::menu_entry& menu, const std::string& indent = "")
{
    // Each level adds two blanks to the indent and an entry's children follow directly after it,
    // so one flat list also shows the nesting. Separators become "-" with the indent of their
    // level.
    std::vector<std::string> out;
    for (const auto& item : menu.children) {
        if (item.separator()) {
            out.push_back(indent + "-");
            continue;
        }
        QString text = item.text.section('\t', 0, 0);
        text.remove('&');
        out.push_back(indent + std::to_string(item.id) + " " + text.toStdString());
        for (const std::string& line : lines_of(item, indent + "  "))
            out.push_back(line);
    }
    return out;
}

TEST(MenuTexts, EachMenuWithItsOwnTexts)
{
    // One set of taken mnemonics goes through all the builds below. It may change where the "&"
    // marks fall, but lines_of drops them, so the order of the builds does not matter to the
    // texts.
    te::taken_mnemonics taken;
    // The short menus are compared whole: an entry added, dropped, renamed or moved fails the
    // test, so a deliberate menu change has to be made here too.
    const std::vector<std::string> sort = lines_of(te::build_menu(208, taken));
    EXPECT_EQ(sort, (std::vector<std::string>{"40576 Default", "40575 Shuffle", "-", "40577 by Size", "40578 by Type",
                                              "40579 by Location", "40580 by Rating", "40581 by Date Created",
                                              "40582 by Date Modified", "40584 by Camera", "40583 by Pixels"}));
    EXPECT_EQ(lines_of(te::build_menu(209, taken)),
              (std::vector<std::string>{"40015 Add location", "40618 Adjust Date and Time",
                                        "40375 Batch edit copyright, artist and album", "40376 Burn to Disk",
                                        "40319 Combine to PDF", "40317 Convert to Jpeg", "40083 Email", "40016 Print",
                                        "40084 Resize", "-", "40034 Revert to original", "-",
                                        "40612 Flag for Action", "40613 Flag for Delete", "-",
                                        "40020 Delete Files", "40013 Rename Files", "40053 Copy to Folder",
                                        "40055 Move to Folder"}));
    EXPECT_EQ(lines_of(te::build_menu(218, taken)),
              (std::vector<std::string>{"40586 Run tests", "40587 Test crash report", "40588 Test new version"}));
    EXPECT_EQ(lines_of(te::build_menu(219, taken)),
              (std::vector<std::string>{"40019 Show favorites and searches", "40192 Show Media Tools",
                                        "40185 Hide/Show Thumbnails", "-", "40624 Small font", "40627 Medium font",
                                        "40625 Large font"}));

    // Whole lines are compared, indent and trailing blanks included: "  40190 Select all" is found
    // only one level down, not at the top.
    const auto contains = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The three larger menus are sampled: the listed lines must be there, but a new entry or
    // another order goes unnoticed.
    const std::vector<std::string> items = lines_of(te::build_menu(179, taken));
    for (const char* line : {"  40190 Select all", "  40035 Invert selection", "40547 Cut to Clipboard",
                             "40546 Copy to Clipboard", "  40612 for Action", "10018 View options"})
        EXPECT_TRUE(contains(items, line)) << line;
    const std::vector<std::string> media = lines_of(te::build_menu(40002, taken));
    for (const char* line : {"40512 Play/Pause", "40546 Copy to Clipboard", "40513 Toggle Volume",
                             "  40187 Repeat play single media item"})
        EXPECT_TRUE(contains(media, line)) << line;
    const std::vector<std::string> main = lines_of(te::build_menu(100, taken));
    // One id has a different text by menu: 40546 is "Copy" in a sub-menu here, but "Copy to
    // Clipboard" at the top level of 179 and 40002. The text "flagged for delete " ends in a blank
    // that must be kept.
    for (const char* line : {"  40547 Cut", "  40546 Copy", "  40190 Select All", "  40615 Select items flagged for delete ",
                             "40549 Exit", "  40255 Toggle item thumbnail size"})
        EXPECT_TRUE(contains(main, line)) << line;
}

}  // namespace option_menus_test
