// The commands that hand items to the desktop or make something in the
// shown folder: the "Open with" program list (scores, order, typed words,
// at most ten lines) and a full run starting the chosen program; a folder
// refused; "Open in file browser" offered for one local file only;
// properties of the selection; "New Folder" numbering; and "Paste" of a
// cut file list and of a picture.
#include "commands/applications_auto_complete.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/shell_handoff_commands.h"
#include "desktop_fakes.h"
#include "file_commands_fixture.h"
#include "platform/file_system.h"
#include "render/command_ids.h"
#include "support/jpeg_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace shell_handoff_test {

using desktop_fakes::fake_desktop;
using desktop_fakes::fake_programs;
using file_commands_test::exists;
using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::temp_folder;

// Registers `name` for JPEG pictures.
void install(fake_programs& programs, const std::string& name, bool recommended = false)
{
    // Programs keep the order they are installed in, so a test can see that the list sorts them
    // itself.
    programs.installed["image/jpeg"].push_back({name + ".desktop", name, recommended});
}

// Flattens each line to "name=score", so one comparison covers the text, the score and the order
// of the whole list.
std::vector<std::string> visible_lines(const std::vector<te::text_parts>& lines)
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(line.visible_text() + "=" + std::to_string(line.score));
    return out;
}

// The task runner passed last calls each task at once on the same thread, so a test can ask for
// matches straight away with no queue to drain.
te::applications_auto_complete program_list(fake_programs& programs, const std::vector<std::string>& recent = {})
{
    return te::applications_auto_complete(programs, ".jpg", recent, [](std::function<void()> task) { task(); });
}

TEST(OpenWithPrograms, RecommendedAndRecentScoreFirstThenNames)
{
    fake_programs programs;
    install(programs, "Viewer");
    install(programs, "Photo Editor", /*recommended=*/true);
    install(programs, "Browser");
    install(programs, "Draw", /*recommended=*/true);
    install(programs, "Archiver");
    // Recent names count once each, by exact name: "viewer" is not Viewer.
    const auto list = program_list(programs, {"Photo Editor", "viewer", "Archiver"});
    // Each program starts at 1 and gains 1 when recommended and 1 when recent: Photo Editor
    // 1+1+1=3, Archiver 1+1=2 as recent, Draw 1+1=2 as recommended. Equal scores fall back to name
    // order, so Archiver comes before Draw although it was installed last. Empty typed text
    // matches every program.
    EXPECT_EQ(visible_lines(list.matches("")),
              (std::vector<std::string>{"Photo Editor=3", "Archiver=2", "Draw=2", "Browser=1", "Viewer=1"}));
    EXPECT_EQ(programs.names_asked, (std::vector<std::string>{"file.jpg"}));
}

TEST(OpenWithPrograms, EveryTypedWordStartsAWordOfTheName)
{
    fake_programs programs;
    install(programs, "Photo Editor");
    install(programs, "Photos");
    install(programs, "Editor of Text");
    const auto list = program_list(programs);
    // All the typed words have to match, in any letter case. "pho ed" keeps Photo Editor but drops
    // Photos, where no word starts with "ed", and Editor of Text, where none starts with "pho". A
    // comma separates words as a blank does. The scores stay at 1 because typing filters the list
    // and adds nothing to a score.
    const struct {
        const char* typed;
        std::vector<std::string> names;
    } cases[] = {
        {"pho ed", {"Photo Editor=1"}},
        {"PHO", {"Photo Editor=1", "Photos=1"}},
        {"ed,of", {"Editor of Text=1"}},
        {"oto", {}},  // inside a word, not its start
        {"pho xyz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visible_lines(list.matches(c.typed)), c.names) << c.typed;

    const auto lines = list.matches("pho ed");
    ASSERT_EQ(lines.size(), 1u);
    std::vector<std::string> matched;
    for (const te::text_part& part : lines[0].parts)
        if (part.kind == te::text_part::matched)
            matched.push_back(part.text);
    EXPECT_EQ(matched, (std::vector<std::string>{"Pho", "Ed"}));
}

TEST(OpenWithPrograms, AtMostTenLines)
{
    fake_programs programs;
    // Gives "Program 10" to "Program 23", which all match "prog", so only the limit can shorten
    // the result from 14.
    for (int n = 0; n < 14; ++n)
        install(programs, "Program " + std::to_string(n + 10));
    EXPECT_EQ(program_list(programs).matches("prog").size(), te::max_program_lines);
}

TEST(OpenWithPrograms, FocusExtensionElseJpg)
{
    browsing_test::browsing world;
    EXPECT_EQ(te::applications_auto_complete::extension_for(world.state), ".jpg");
    show_and_select(world, {}, {browsing_test::make_file("scan.final.PNG")}, {0});
    EXPECT_EQ(te::applications_auto_complete::extension_for(world.state), ".PNG");
}

TEST(OpenWithCommand, StartsTheChosenProgramWithTheFilesAndRemembersIt)
{
    temp_folder folder;
    browsing_test::browsing world;
    fake_desktop desktop;
    install(desktop.registry, "Viewer");
    install(desktop.registry, "Photo Editor", /*recommended=*/true);
    world.context.desktop = &desktop;
    const auto a = listed_file_item(folder.write("a.jpg", test_support::jpeg_bytes(8, 8)));
    const auto b = listed_file_item(folder.write("b.jpg", test_support::jpeg_bytes(8, 8)));
    // The numbers are positions among the shown items, folders first; with no folder here, 0 and 1
    // are a and b.
    show_and_select(world, {}, {a, b}, {0, 1});

    scripted_loop loop([&](ui::messge_popup&) {
        // The scripted loop stands in for the user and the event loop, so work queued for the user
        // interface reaches the dialog only when the queue is run here, before OK is answered.
        world.async.run_ui();  // the first lines arrive; the best one is chosen
        return ui::id_ok;
    });
    {
        const ui::modal_loop_scope scope(world.context, loop);
        te::make_command(te::command_id::open_with, 'I')->invoke(world.state);
    }
    // Photo Editor scores 2 as recommended against 1 for Viewer, so it is the chosen one although
    // Viewer was installed first. One launch carries both paths.
    ASSERT_EQ(desktop.registry.launched.size(), 1u);
    EXPECT_EQ(desktop.registry.launched[0].first, "Photo Editor.desktop");
    EXPECT_EQ(desktop.registry.launched[0].second, (std::vector<std::string>{a->path().str(), b->path().str()}));
    // Recent programs are kept by shown name, not by identifier, which is the form the list
    // compares when it scores.
    EXPECT_EQ(world.state.recents().recent_apps.entries(), (std::vector<std::string>{"Photo Editor"}));

    // Cancelled: nothing starts, nothing is remembered.
    scripted_loop cancel([](ui::messge_popup&) { return ui::id_cancel; });
    {
        const ui::modal_loop_scope scope(world.context, cancel);
        te::make_command(te::command_id::open_with, 'I')->invoke(world.state);
    }
    EXPECT_EQ(desktop.registry.launched.size(), 1u);
}

TEST(OpenWithCommand, FolderRefusedWithTheReasons)
{
    temp_folder folder;
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    folder.write("album/x.jpg", "x");
    // Position 0 is the album and 1 is a.jpg: one folder in the selection is enough to refuse the
    // whole command, the file included.
    show_and_select(world, {listed_folder_item(folder / "album")},
                    {listed_file_item(folder.write("a.jpg", "a"))}, {0, 1});
    scripted_loop loop([](ui::messge_popup&) { return 0; });
    {
        const ui::modal_loop_scope scope(world.context, loop);
        te::make_command(te::command_id::open_with, 'I')->invoke(world.state);
    }
    ASSERT_EQ(loop.shown.size(), 1u);
    EXPECT_EQ(loop.shown[0], "open with|Tessavorin cannot open with folders.");
    EXPECT_TRUE(desktop.registry.launched.empty());
}

TEST(OpenInFileBrowser, OfferedForOneLocalFileOnly)
{
    temp_folder folder;
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    const auto a = listed_file_item(folder.write("a.jpg", "a"));
    const auto b = listed_file_item(folder.write("b.jpg", "b"));
    const auto cloud = listed_file_item(folder.write("c.jpg", "c"));
    // The file does exist on the local disk; its origin alone marks it as a cloud item, so the
    // command has to judge by origin and not by whether the path exists.
    cloud->origin = te::origin_cloud_listing;
    folder.write("album/x.jpg", "x");
    const auto album = listed_folder_item(folder / "album");
    const auto command = te::make_command(te::command_id::open_in_file_browser, 'I');
    const struct {
        const char* name;
        std::vector<int> selected;  // of album, a, b, cloud
        bool enabled;
    } cases[] = {
        {"one file", {1}, true}, {"two files", {1, 2}, false}, {"a folder", {0}, false},
        {"a cloud item", {3}, false}, {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        show_and_select(world, {album}, {a, b, cloud}, c.selected);
        EXPECT_EQ(command->enabled(world.state), c.enabled) << c.name;
    }
    show_and_select(world, {album}, {a, b, cloud}, {2});
    command->invoke(world.state);
    EXPECT_EQ(desktop.shown, (std::vector<std::string>{b->path().str()}));
}

TEST(FileProperties, AsksForTheSelectedFoldersAndFiles)
{
    temp_folder folder;
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    folder.write("album/x.jpg", "x");
    const auto a = listed_file_item(folder.write("a.jpg", "a"));
    show_and_select(world, {listed_folder_item(folder / "album")}, {a}, {0, 1});
    te::make_command(te::command_id::file_properties, 'I')->invoke(world.state);
    EXPECT_EQ(desktop.properties,
              (std::vector<std::vector<std::string>>{{folder / "album", a->path().str()}}));
}

TEST(NewFolder, TakesTheFirstFreeNumberUpTo99)
{
    temp_folder folder;
    std::string last;
    EXPECT_EQ(te::create_new_folder(folder.path(), last), "New Folder");
    EXPECT_EQ(te::create_new_folder(folder.path(), last), "New Folder 1");
    EXPECT_EQ(te::create_new_folder(folder.path(), last), "New Folder 2");
    // With 1 and 2 made above, this fills 3 to 98 and leaves 99 as the only free number. A gap
    // would change the later results, so the test stops at the first folder that cannot be made.
    for (int n = 3; n <= 98; ++n)
        ASSERT_TRUE(platform::create_folder(folder / ("New Folder " + std::to_string(n))));
    EXPECT_EQ(te::create_new_folder(folder.path(), last), "New Folder 99");
    EXPECT_FALSE(te::create_new_folder(folder.path(), last));
    // The refused call leaves the path of number 99 here, which is both the last folder made and
    // the last name in the range.
    EXPECT_EQ(last, folder / "New Folder 99");
}

// Shows `folder` in `world` as the current search.
void show_folder(browsing_test::browsing& world, const std::string& folder)
{
    te::search_t target;
    target.selectors.push_back(te::item_selector{te::folder_path(folder)});
    // When this fails it leaves only the helper, not the calling test, and ASSERT_TRUE needs a
    // function that returns void.
    ASSERT_TRUE(world.state.navigation().navigate(target));
    world.async.run_all();
}

TEST(NewFolder, CommandMakesItInTheShownFolderAndSelectsIt)
{
    temp_folder folder;
    browsing_test::browsing world;
    ASSERT_TRUE(platform::create_folder(folder / "New Folder"));
    show_folder(world, folder.path());
    const auto command = te::make_command(te::command_id::new_folder, 'I');
    EXPECT_TRUE(command->enabled(world.state));
    command->invoke(world.state);
    EXPECT_TRUE(exists(folder / "New Folder 1"));
    // The new folder is on disk as soon as the command returns, but the selection is checked only
    // after the queued work has run.
    world.async.run_all();
    const auto& focus = world.state.selection().focus();
    ASSERT_NE(focus, nullptr);
    te::item_set focused;
    focus->add_to(focused);
    ASSERT_EQ(focused.folders.size(), 1u);
    EXPECT_EQ(focused.folders[0]->folder.str(), folder / "New Folder 1");
}

TEST(Paste, CutFilesMoveAndAPictureBecomesPastedPng)
{
    temp_folder source;
    temp_folder target;
    browsing_test::browsing world;
    const std::string photo = source.write("a.jpg", test_support::jpeg_bytes(8, 8));
    show_folder(world, target.path());
    const auto paste = te::make_command(te::command_id::paste, 'I');

    // The clipboard takes ownership in setMimeData, so there is no delete here, and `cut` must not
    // be used after that call.
    auto* cut = new QMimeData;
    // A plain list of addresses cannot tell a cut from a copy. The first line of this desktop
    // format does, and the file address follows on the next line.
    cut->setData("x-special/gnome-copied-files",
                 ("cut\n" + QUrl::fromLocalFile(QString::fromStdString(photo)).toString().toStdString()).c_str());
    cut->setUrls({QUrl::fromLocalFile(QString::fromStdString(photo))});
    QGuiApplication::clipboard()->setMimeData(cut);
    EXPECT_TRUE(paste->enabled(world.state));
    paste->invoke(world.state);
    EXPECT_TRUE(exists(target / "a.jpg"));
    EXPECT_FALSE(exists(photo)) << "a cut file is moved";
    const QMimeData* after_cut = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!after_cut || (!after_cut->hasUrls() && !after_cut->hasFormat("x-special/gnome-copied-files")))
        << "the moved files are no longer on the clipboard, so a second paste cannot fail on them";
    EXPECT_FALSE(paste->enabled(world.state));

    // setImage replaces the whole clipboard content. The picture stays there after a paste, so two
    // pastes write two files: Pasted.png, then Pasted1.png because the first name is taken.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    paste->invoke(world.state);
    paste->invoke(world.state);
    EXPECT_EQ(QImage(QString::fromStdString(target / "Pasted.png")).size(), QSize(4, 3));
    EXPECT_TRUE(exists(target / "Pasted1.png"));
    // No queued work has been run since the pastes, so the name to focus is still waiting, and the
    // later paste has replaced the name from the earlier one.
    EXPECT_EQ(world.state.navigation().pending_focus_name(), "Pasted1.png");

    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(paste->enabled(world.state));
}

TEST(Paste, CopiedFilesStayOnTheClipboard)
{
    temp_folder source;
    temp_folder target;
    browsing_test::browsing world;
    const std::string photo = source.write("a.jpg", test_support::jpeg_bytes(8, 8));
    show_folder(world, target.path());
    const auto paste = te::make_command(te::command_id::paste, 'I');

    auto* copied = new QMimeData;
    // Only addresses are set, without the cut marker, so the file is copied and the source stays.
    copied->setUrls({QUrl::fromLocalFile(QString::fromStdString(photo))});
    QGuiApplication::clipboard()->setMimeData(copied);
    paste->invoke(world.state);
    paste->invoke(world.state);
    EXPECT_TRUE(exists(photo));
    EXPECT_TRUE(exists(target / "a.jpg"));
    EXPECT_TRUE(exists(target / "a (2).jpg")) << "a copy can be pasted again";
    // The clipboard belongs to the application and outlives this test, so it is emptied for the
    // tests that follow.
    QGuiApplication::clipboard()->clear();
}

}  // namespace shell_handoff_test
