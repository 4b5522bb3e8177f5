// The commands that hand pictures to the desktop or take one from it:
// burn offered only with a burning program and starting it with the
// files; two photos printed to a PDF give two pages; the wallpaper's
// size with and without "Maximize"; the names a captured frame is offered
// as; and scanning: SANE's "test" backend gives a picture, which the
// command saves as "Scan.png" and focuses; no scanner and a scanner's
// error give their messages, a cancelled scan nothing.
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/picture_handoff_commands.h"
#include "desktop_fakes.h"
#include "file_commands_fixture.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "render/command_ids.h"
#include "shell/settings_values.h"
#include "support/jpeg_bytes.h"
#include "support/oriented_jpeg.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>

namespace picture_handoff_test {

using desktop_fakes::fake_desktop;
using file_commands_test::exists;
using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::temp_folder;

// The cast to 64 bits comes before the shift, because shifting a plain int by 32 is undefined.
// 0x200 is bit 9, so the mask is bit 41 of the feature counters.
constexpr std::uint64_t burn_bit = std::uint64_t{0x200} << 32;

TEST(BurnCommand, OfferedWithABurningProgramWhichGetsTheFiles)
{
    temp_folder folder;
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    // The second argument names the photo's sidecar, which is written on the next line. Only a.jpg
    // is selected below, yet the launch has to carry both files.
    const auto a = listed_file_item(folder.write("a.jpg", "a"), "a.xmp");
    folder.write("a.xmp", "<x/>");
    show_and_select(world, {}, {a}, {0});
    const auto burn = te::make_command(te::command_id::burn, 'I');

    EXPECT_FALSE(burn->enabled(world.state)) << "no burning program";
    // The refused check above has already set the bit: the selection is judged first and counted,
    // and only then is a burning program looked for. Swapping those two steps would fail here.
    EXPECT_EQ(world.state.options().features.load() & burn_bit, burn_bit) << "counted once the selection passed";

    // The program is registered after the command was made and had refused once, so `enabled` must
    // ask the registry on each call and not keep its first answer.
    desktop.registry.installed["x-content/blank-dvd"].push_back({"burner.desktop", "Burner", true});
    EXPECT_TRUE(burn->enabled(world.state));
    burn->invoke(world.state);
    ASSERT_EQ(desktop.registry.launched.size(), 1u);
    EXPECT_EQ(desktop.registry.launched[0].first, "burner.desktop");
    EXPECT_EQ(desktop.registry.launched[0].second, (std::vector<std::string>{folder / "a.jpg", folder / "a.xmp"}));

    folder.write("album/x.jpg", "x");
    // Folders come before files in the selection's numbering, so index 0 is now the album and not
    // a.jpg. The burning program is still installed, which leaves the folder as the reason for the
    // refusal.
    show_and_select(world, {listed_folder_item(folder / "album")}, {a}, {0});
    EXPECT_FALSE(burn->enabled(world.state)) << "a folder";
}

TEST(PrintPictures, TwoPhotosGiveTwoPdfPages)
{
    temp_folder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder / "out.pdf"));
    const std::vector<te::file_path> photos{te::file_path(folder.write("wide.jpg", test_support::jpeg_bytes(64, 32))),
                                            te::file_path(folder.write("tall.jpg", test_support::jpeg_bytes(24, 48)))};
    // The return value is the number of pages printed. The printer is still alive when pdfinfo
    // opens the file, so the PDF has to be complete by the time this call returns.
    EXPECT_EQ(te::print_pictures(printer, photos), 2);
    const auto info = test_support::run_program({"pdfinfo", folder / "out.pdf"});
    ASSERT_EQ(info.status, 0) << info.text;
    const auto at = info.text.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info.text;
    // "Pages:" is six characters long, so the number is read from just after it; stoi skips the
    // blanks in front and stops at the line's end.
    EXPECT_EQ(std::stoi(info.text.substr(at + 6)), 2) << info.text;
}

TEST(WallpaperSize, FillsOrCoversTheScreen)
{
    // Worked for a 3000 x 2000 picture on 1920 x 1080: the sides allow scales of 0.64 and 0.54.
    // Without maximising the smaller one is used, giving 1620 x 1080, which fits inside; with it
    // 0.64 gives 1920 x 1280, taller than the screen. The last row also scales by 1920 / 3000 =
    // 0.64, so its longer side becomes 1920.
    const struct {
        pix::sizei picture;
        pix::sizei screen;
        bool maximize;
        pix::sizei written;
    } cases[] = {
        {{3000, 2000}, {1920, 1080}, true, {1920, 1280}},
        {{3000, 2000}, {1920, 1080}, false, {1620, 1080}},
        {{800, 600}, {1920, 1080}, false, {1440, 1080}},  // enlarged too
        {{1000, 3000}, {1920, 1080}, true, {640, 1920}},
    };
    for (const auto& c : cases) {
        const pix::sizei got = te::wallpaper_size(c.picture, c.screen, c.maximize);
        EXPECT_EQ(got, c.written) << c.picture.cx << "x" << c.picture.cy << (c.maximize ? " maximised" : "");
    }
}

TEST(CaptureSuggestion, VideoNameWithThePictureExtensionNumberedWhileTaken)
{
    temp_folder folder;
    const te::folder_path where(folder.path());
    EXPECT_EQ(te::capture_suggestion(where, "clip.mp4", pix::format_jpeg).str(), folder / "clip.jpg");
    EXPECT_EQ(te::capture_suggestion(where, "clip.mp4", pix::format_png).str(), folder / "clip.png");
    // Only what follows the last dot is replaced, so a dot inside the video's name survives.
    EXPECT_EQ(te::capture_suggestion(where, "my.clip.mov", pix::format_bmp).str(), folder / "my.clip.bmp");
    folder.write("clip.jpg", "x");
    // The number goes between the name and the extension and starts at 1. Each taken name moves it
    // on by one, so with clip.jpg and clip.1.jpg present the next offer is clip.2.jpg.
    EXPECT_EQ(te::capture_suggestion(where, "clip.mp4", pix::format_jpeg).str(), folder / "clip.1.jpg");
    folder.write("clip.1.jpg", "x");
    EXPECT_EQ(te::capture_suggestion(where, "clip.mp4", pix::format_jpeg).str(), folder / "clip.2.jpg");
    // The extensions are C strings, so their characters are compared; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(te::capture_extension(pix::format_tiff), "tif");
    EXPECT_STREQ(te::capture_extension(pix::format_none), "x");
}

// Runs "Scan" in `world`, pressing OK in the settings dialog and running
// the workers as they are posted; returns the texts of the pop-ups.
std::vector<std::string> run_scan(browsing_test::browsing& world)
{
    // Called once for each pop-up. Queued work is the sign that the busy pop-up is showing; with
    // an empty queue it is the settings dialog or a message, and both are answered with OK. Work
    // left over from before the scan would therefore be mistaken for the scan's own.
    scripted_loop loop([&](ui::messge_popup& popup) {
        if (!world.async.workers.empty()) {
            world.async.run_all();  // the worker answers and closes the busy pop-up
            return ui::result_open;
        }
        (void)popup;
        return ui::id_ok;
    });
    // The scope has to be in place before the command is invoked, so that its pop-ups are answered
    // by the script and do not wait for a user.
    const ui::modal_loop_scope scope(world.context, loop);
    te::make_command(te::command_id::scan, 'F')->invoke(world.state);
    return loop.shown;
}

TEST(ScanCommand, SavesScanPngInTheShownFolderAndFocusesIt)
{
    temp_folder folder;
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    te::search_t shown;
    shown.selectors.push_back(te::item_selector{te::folder_path(folder.path())});
    ASSERT_TRUE(world.state.navigation().navigate(shown));
    // Finishes the navigation's work first. A worker still queued here would make `run_scan`
    // answer the settings dialog as if it were the busy pop-up.
    world.async.run_all();

    desktop.scanning.present = {{"test:0", "Noname frontend-tester"}};
    QImage picture(20, 10, QImage::Format_Grayscale8);
    picture.fill(128);
    desktop.scanning.answer = picture;
    // Takes the plain name, so the scan has to be saved as Scan1.png. Here the number follows the
    // name directly, without the dot that captured frames get.
    folder.write("Scan.png", "taken");
    run_scan(world);
    ASSERT_EQ(desktop.scanning.requests.size(), 1u);
    EXPECT_EQ(desktop.scanning.requests[0].device, "test:0");
    // The script presses OK without touching the dialog, so 300 and colour are the values it opens
    // with.
    EXPECT_EQ(desktop.scanning.requests[0].resolution, 300);
    EXPECT_TRUE(desktop.scanning.requests[0].colour);
    // A QImage that cannot be read has size 0 x 0, so this also fails when no file was written.
    EXPECT_EQ(QImage(QString::fromStdString(folder / "Scan1.png")).size(), QSize(20, 10));
    EXPECT_EQ(world.state.navigation().pending_focus_name(), "Scan1.png");
}

TEST(ScanCommand, MessagesForNoScannerAndErrorsNothingWhenCancelled)
{
    temp_folder folder;
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    // Cleared so that the check at the end sees only bits set by the scans in this test.
    world.options.features = 0;

    // The fake has no scanner listed yet, which is the "no scanner" case.
    std::vector<std::string> shown = run_scan(world);
    EXPECT_EQ(shown.back(), "Tessavorin|Could not connect to scanner");

    desktop.scanning.present = {{"test:0", "Noname frontend-tester"}};
    const struct {
        int error;
        const char* message;  // "" none
    } cases[] = {
        {EIO, "Tessavorin|Scanner reported an error"},
        {ENODEV, "Tessavorin|Could not connect to scanner"},
        {ECANCELED, ""},
    };
    for (const auto& c : cases) {
        desktop.scanning.answer = platform::result<QImage>::failure(c.error);
        shown = run_scan(world);
        // Texts are recorded as "title|message", and rfind with position 0 is a test for a prefix.
        // After a cancelled scan the last pop-up is not a message under the program's title, so
        // `told` is false and the empty string is compared.
        const bool told = shown.back().rfind("Tessavorin|", 0) == 0;
        EXPECT_EQ(told ? shown.back() : "", c.message);
    }
    EXPECT_EQ(world.options.features.load(), 0u) << "the feature counts saved scans only";
}

// SANE's test backend keeps a 64 KiB buffer on the reader thread it
// starts, and sane_exit unloads it, after which LeakSanitizer can no
// longer name the module. Kept loaded, the leak carries the backend's
// name, which the suppression file lists.
void keep_sane_test_backend_loaded()
{
    // A static's initialiser runs once per process, so both tests may call this. The handle is
    // dropped on purpose, since the library must never be closed.
    static const bool kept_loaded = [] {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1"})
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE))
                return true;
        // Neither path existing is no error here: the tests go on and SANE looks for the backend
        // itself.
        return false;
    }();
    (void)kept_loaded;
}

// SANE reads SANE_CONFIG_DIR once per process, so the tests share one
// configuration folder and rewrite its dll.conf.
const temp_folder& sane_config()
{
    // Made at the first call and destroyed when the process exits, so the path SANE has remembered
    // stays valid from one test to the next.
    static const temp_folder folder;
    return folder;
}

TEST(SaneScanner, TestBackendUnderAPrivateConfiguration)
{
    keep_sane_test_backend_loaded();
    const temp_folder& config = sane_config();
    // Names the one backend SANE may load. It must be written before the scanner below is made and
    // asked for its devices.
    config.write("dll.conf", "test\n");
    test_support::scoped_env env;
    env.set("SANE_CONFIG_DIR", config.path().c_str());
    const auto scanner = platform::make_sane_scanner();
    const auto devices = scanner->devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0].name, "test:0");
    const std::atomic<bool> running{false};
    // Runs once in grey and once in colour; despite its name, `grey` holds the RGB picture in the
    // second pass.
    for (const bool colour : {false, true}) {
        const platform::result<QImage> grey = scanner->scan({"test:0", 75, colour}, running);
        ASSERT_TRUE(grey) << grey.text();
        EXPECT_EQ(grey->format(), colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
        // The test backend's default sheet is 80 x 100 mm.
        EXPECT_NEAR(grey->width(), 236, 2);
        // At 75 dots per inch, 80 mm is 80 / 25.4 * 75 = 236.2 pixels and 100 mm is 295.3. The
        // margin of 2 allows for rounding.
        EXPECT_NEAR(grey->height(), 295, 2);
    }
    // The flag is already raised when the scan starts, so it must end with ECANCELED and give no
    // picture.
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(scanner->scan({"test:0", 75, true}, stopped).error().error, ECANCELED);
    // An unknown device gives ENODEV, the code for which the command shows "Could not connect to
    // scanner".
    EXPECT_EQ(scanner->scan({"nothing:9", 75, true}, running).error().error, ENODEV);
}

TEST(ScanCommand, SaneTestBackendGivesScanPngAndNoBackendGivesTheMessage)
{
    keep_sane_test_backend_loaded();
    temp_folder folder;
    const temp_folder& config = sane_config();
    test_support::scoped_env env;
    env.set("SANE_CONFIG_DIR", config.path().c_str());
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    te::search_t shown;
    shown.selectors.push_back(te::item_selector{te::folder_path(folder.path())});
    ASSERT_TRUE(world.state.navigation().navigate(shown));
    world.async.run_all();

    // A configuration with no backend named leaves SANE without devices.
    config.write("dll.conf", "\n");
    const auto nothing = platform::make_sane_scanner();
    // The fake gets a bare pointer, so the scanner object has to outlive the scans made through
    // it.
    desktop.real_scanner = nothing.get();
    EXPECT_EQ(run_scan(world).back(), "Tessavorin|Could not connect to scanner");
    EXPECT_FALSE(exists(folder / "Scan.png"));

    config.write("dll.conf", "test\n");
    const auto sane = platform::make_sane_scanner();
    desktop.real_scanner = sane.get();
    run_scan(world);
    const QImage saved(QString::fromStdString(folder / "Scan.png"));
    EXPECT_FALSE(saved.isNull()) << "the test backend's sheet is saved";
    EXPECT_EQ(world.state.navigation().pending_focus_name(), "Scan.png");

    // A context without services of its own scans through the desktop's
    // own SANE.
    world.context.desktop = nullptr;
    // Frees the name for the next scan and makes sure the check below cannot pass on the picture
    // saved before.
    std::filesystem::remove(folder / "Scan.png");
    run_scan(world);
    EXPECT_FALSE(QImage(QString::fromStdString(folder / "Scan.png")).isNull()) << "the desktop's own scanner";
}

TEST(DesktopBackgroundCommand, WritesTheFocusedPhotoScreenSizedThenSaysWhenNoDesktopTookIt)
{
    temp_folder data;
    temp_folder photos;
    test_support::scoped_env env;
    // Sends the bitmap into the temporary folder, away from the user's own data.
    env.set("XDG_DATA_HOME", data.path().c_str());
    browsing_test::browsing world;
    fake_desktop desktop;
    // The desktop refuses the picture, which brings up the second message checked below.
    desktop.background_taken = false;
    world.context.desktop = &desktop;
    const std::string jpeg = test_support::jpeg_bytes(300, 200);
    const auto photo = listed_file_item(photos.write("a.jpg", jpeg));
    show_and_select(world, {}, {photo}, {0});
    world.options.wallpaper_maximize = false;

    scripted_loop loop([](ui::messge_popup&) { return ui::id_ok; });
    {
        const ui::modal_loop_scope scope(world.context, loop);
        const auto command = te::make_command(te::command_id::desktop_background, 'I');
        ASSERT_TRUE(command->enabled(world.state));
        command->invoke(world.state);
        // Must run inside the scope: the dialog opens only once the worker has read the photo, and
        // the script has to answer it.
        world.async.run_all();  // the photo is read on a worker, then the dialog runs
    }
    const std::string written = data / "Tessavorin/Wallpaper.bmp";
    EXPECT_EQ(desktop.backgrounds, (std::vector<std::string>{written}));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The size depends on the screen the test runs on, so it is computed. On 1920 x 1080 a 300 x
    // 200 photo would become 1620 x 1080.
    const pix::sizei expected = te::wallpaper_size({300, 200}, {screen.width(), screen.height()}, false);
    EXPECT_EQ(QImage(QString::fromStdString(written)).size(), QSize(expected.cx, expected.cy));
    ASSERT_EQ(loop.shown.size(), 2u);
    EXPECT_EQ(loop.shown[0], "Desktop Background|Set the desktop background to the current image.");
    EXPECT_EQ(loop.shown[1].rfind("Desktop Background|The desktop background could not be set", 0), 0u) << loop.shown[1];
}

// The bitmap cannot be written (a folder holds its name): the message
// names the file and says why, in the words of the failing write, and no
// background is handed to the desktop.
TEST(DesktopBackgroundCommand, AWallpaperThatCannotBeWrittenSaysWhy)
{
    temp_folder data;
    temp_folder photos;
    test_support::scoped_env env;
    env.set("XDG_DATA_HOME", data.path().c_str());
    const std::string written = data / "Tessavorin/Wallpaper.bmp";
    // Creates a folder at the bitmap's own path, so opening that path as a file fails whatever the
    // user's rights are.
    std::filesystem::create_directories(written);
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    const std::string jpeg = test_support::jpeg_bytes(300, 200);
    show_and_select(world, {}, {listed_file_item(photos.write("a.jpg", jpeg))}, {0});

    scripted_loop loop([](ui::messge_popup&) { return ui::id_ok; });
    {
        const ui::modal_loop_scope scope(world.context, loop);
        const auto command = te::make_command(te::command_id::desktop_background, 'I');
        command->invoke(world.state);
        world.async.run_all();
    }
    EXPECT_TRUE(desktop.backgrounds.empty());
    ASSERT_EQ(loop.shown.size(), 2u);
    const std::string heading = "Desktop Background|The destination file '" + written + "' cannot be opened or created.\n";
    ASSERT_EQ(loop.shown[1].rfind(heading, 0), 0u) << loop.shown[1];
    const std::string cause = loop.shown[1].substr(heading.size());
    prop::set properties;
    // Repeats the same write directly to learn the expected words, so the test does not depend on
    // how the system phrases the error. The folder is still in the way, so this write must fail
    // too.
    const platform::result<pix::image> picture = pix::codecs().load_image(te::file_path(photos / "a.jpg"), properties);
    ASSERT_TRUE(picture.ok());
    const platform::result<void> again =
        pix::codecs().render_edits_and_save(*picture, te::file_path(written), pix::image_edits{}, 85);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(cause, again.text()) << "the write's own cause";
}

// A portrait phone photo (stored on its side, EXIF Orientation 6) is
// fitted inside the screen as it is seen: bands left and right, never
// written taller than the screen; the bitmap is upright.
TEST(DesktopBackgroundCommand, FitsAPortraitPhoneAsItIsSeen)
{
    temp_folder data;
    temp_folder photos;
    test_support::scoped_env env;
    env.set("XDG_DATA_HOME", data.path().c_str());
    browsing_test::browsing world;
    fake_desktop desktop;
    world.context.desktop = &desktop;
    const std::string source = photos.write("phone.jpg", test_support::oriented_jpeg(400, 300, 6));
    show_and_select(world, {}, {listed_file_item(source)}, {0});
    world.options.wallpaper_maximize = false;

    scripted_loop loop([](ui::messge_popup&) { return ui::id_ok; });
    {
        const ui::modal_loop_scope scope(world.context, loop);
        const auto command = te::make_command(te::command_id::desktop_background, 'I');
        command->invoke(world.state);
        world.async.run_all();
    }
    const std::string written = data / "Tessavorin/Wallpaper.bmp";
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Width and height are swapped from the stored 400 x 300. On a 1920 x 1080 screen that gives
    // 810 x 1080, while the stored shape would give 1440 x 1080.
    const pix::sizei expected = te::wallpaper_size({300, 400}, {screen.width(), screen.height()}, false);
    const QImage bitmap(QString::fromStdString(written));
    // Stops the test on a wrong size, as the pixel comparison below needs two pictures of equal
    // size.
    ASSERT_EQ(bitmap.size(), QSize(expected.cx, expected.cy));
    EXPECT_LE(bitmap.height(), screen.height()) << "never cut: it fits inside";
    const test_support::rgb_picture got = test_support::magick_upright(written);
    const test_support::rgb_picture seen = test_support::magick_upright(
        source, {"-resize", std::to_string(expected.cx) + "x" + std::to_string(expected.cy) + "!"});
    // A small difference is allowed because the program and ImageMagick each do their own scaling.
    EXPECT_LT(test_support::difference(got, seen).whole, 4) << "upright";
}

}  // namespace picture_handoff_test
