// tools/tsv-probe/dialog_test_command.cpp: `tsv-probe dialog-test OUT.png`
// fills a pop-up dialog with one of each dialog control (title, label,
// help band, picture preview, busy panel, task toolbar, text entries,
// choices, sliders, rating bar, composite inputs, display controls, the
// folder auto-complete entry, the shared controls of command dialogs, close,
// OK/Cancel and save buttons), lays it out offscreen and writes a
// screenshot of it as a PNG, so the dialog toolkit can be looked at.
// Prints the dialog's size and each control's bounds as JSON (never a
// bound value: the password stays in its field).
#include "probe.h"

#include "foundation/app_context.h"
#include "media/codecs.h"
#include "platform/file_system.h"
#include "ui/busy.h"
#include "ui/choices.h"
#include "ui/close.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/display_controls.h"
#include "ui/help.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/folder_auto_complete.h"
#include "ui/rating_bar.h"
#include "ui/search_control.h"
#include "ui/sliders.h"
#include "ui/spell_check.h"
#include "ui/task_toolbar.h"
#include "ui/text_entries.h"
#include "ui/title.h"

#include <QApplication>
#include <QBuffer>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace dialog_test_probe {

// Three generated pictures of different sizes and colours, as JPEG.
std::vector<pix::image> sample_pictures()
{
    // One codec set encodes all the pictures, since nothing in it has to change between them.
    pix::codecs set;
    std::vector<pix::image> out;
    const std::uint32_t colours[] = {0xFF3366CCu, 0xFFCC9933u, 0xFF66AA44u};
    // Colours and sizes pair up by index, and the loop's bound of 3 has to match the length of
    // both arrays. The mix of one landscape, one portrait and one smaller landscape picture gives
    // the preview controls different shapes to fit.
    const pix::sizei sizes[] = {{320, 240}, {180, 240}, {240, 160}};
    for (int i = 0; i < 3; ++i) {
        pix::surface s;
        // A surface that cannot be allocated is left out, so the result can hold fewer than three
        // pictures; its order still follows the arrays.
        if (!s.allocate(sizes[i].cx, sizes[i].cy, /*has_alpha=*/false))
            continue;
        // Paints a chequerboard of 20-pixel squares by the parity of the square's column plus row.
        // Pixel (25, 5) gives 1 + 0 = 1, odd, so it takes the picture's colour; (5, 5) gives 0 and
        // (25, 25) gives 2, so both are light grey.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                reinterpret_cast<std::uint32_t*>(s.row(y))[x] = ((x / 20 + y / 20) % 2) ? colours[i] : 0xFFEEEEEEu;
        out.push_back(set.surface_to_image(s));
    }
    return out;
}

// The values the sample controls are bound to; they outlive the dialog.
struct sample_values {
    // Shared by the two tag entries, one made in input_controls and one in shared_controls.
    te::spell_checker spelling;
    std::string name = "Holiday in the hills";
    std::string password = "not-a-real-secret";
    int count = 12;
    int track[2] = {3, 12};
    // Bound to two entries, the multi-line edit and the shared tag field. The text holds a
    // misspelt word and a quoted tag of two words, so both cases are present in the sample.
    std::string tags = "family holidday \"national park\"";
    std::string genre = "Jazz";
    // from_civil can fail, in which case the date falls back to a default-constructed one.
    te::date_t created = te::date_t::from_civil({2019, 7, 14, 10, 30, 0, 0}).value_or(te::date_t());
    bool from_folder = true;
    std::string folder = "-/home/user/Pictures/private";
    // This and the next flag belong to the two radio checks; exactly one of them starts out true.
    bool all = true;
    bool some = false;
    int quality = 90;
    // Bound to both the log slider and the shared darks slider, so it must lie within the -1 to 1
    // range that each is given.
    double darks = -0.09;
    int rating = 3;
    std::string titles[2] = {"Cats", "Trips"};
    std::string criteria[2] = {"cat", "/home/user/Pictures/trips"};
    std::string destination;
    bool open_after = true;
    std::string email = "me@example.org";
    double lights = 0.2;
};

// Made-up browsing state for the folder entry: a few root locations and
// indexed folders, no disk access; work runs from the event loop.
class sample_places final : public ui::folder_places_i {
public:
    std::vector<std::string> root_folders() override
    {
        return {"/home/user/Pictures", "/home/user/Videos", "/media/user/CARD"};
    }
    std::unordered_map<std::string, int> indexed_item_folders() override
    {
        return {{"/home/user/Pictures/2019", 40}};
    }
    bool show_hidden() override { return false; }
    // Listing work takes the same route as UI work, so it runs on the application's thread and
    // needs no locking against the controls.
    void queue_listing(std::function<void()> task) override { queue_ui(std::move(task)); }
    void queue_ui(std::function<void()> task) override
    {
        // The queued connection posts the task even when the caller is already on the
        // application's thread. It therefore never runs inside the call that queues it, but only
        // once events are processed, and qApp must exist by then.
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    }
};

// The destination entry and the controls that command dialogs share.
ui::control_list shared_controls(ui::control_host& host, sample_values& v, ui::folder_places_i& places)
{
    const std::vector<std::string> recent = {"/home/user/Pictures/trips", "/home/user/Desktop"};
    return {
        ui::make_destination_label(host),
        std::make_shared<ui::search_control>(host, v.destination, ui::make_folder_auto_complete(places, recent)),
        ui::make_open_afterwards(host, v.open_after),
        ui::make_login_email(host, v.email),
        ui::make_tag_field(host, v.spelling, v.tags),
        ui::make_tag_help(host),
        ui::make_color_title(host, 10),
        ui::make_darks_slider(host, v.darks, -1, 1),
        ui::make_lights_slider(host, v.lights, -1, 1),
        ui::make_color_toolbar(host),
    };
}

// Builds the controls that run places between the task toolbar and the Cancel button, in the order
// of the returned list. Those that need more than their constructor are made first as locals and
// put into the list by name.
ui::control_list input_controls(ui::control_host& host, sample_values& v, const std::vector<pix::image>& pictures)
{
    auto from_folder = std::make_shared<ui::Check>(host, "From a selected folder", v.from_folder);
    from_folder->nested = std::make_shared<ui::folder_picker>(host, v.folder);
    auto progress = std::make_shared<ui::Progress>(host, "Copying 3 of 8 files...");
    // Sets the bar to 3 of 8, matching the text, as no real work drives it.
    progress->update("Copying 3 of 8 files...", 3, 8);
    auto account = std::make_shared<ui::cloud_account>(
        host, [] { return ui::cloud_account_state{"me@example.org", true}; }, [] {});
    // The test outcome is set by hand, without any connection being tried, and before refresh so
    // that the refresh works from the final flags.
    account->tested = true;
    account->test_passed = true;
    account->refresh();
    return {
        std::make_shared<ui::Edit>(host, "Name", v.name),
        std::make_shared<ui::Password>(host, "Password", v.password),
        std::make_shared<ui::NumEdit>(host, "Count", v.count),
        std::make_shared<ui::NumPairEdit>(host, "Track", std::span<int, 2>(v.track)),
        std::make_shared<ui::MultiLineEdit>(host, v.spelling, v.tags, 60, false),
        std::make_shared<ui::recommended_words>(
            host, std::vector<std::string>{"family", "food", "friends", "landscape", "nature", "night"},
            [](std::string) {}),
        std::make_shared<ui::Combo>(host, "Genre", v.genre, std::vector<std::string>{"Blues", "Jazz", "Rock"}),
        std::make_shared<ui::Date>(host, "Created", v.created),
        from_folder,
        std::make_shared<ui::Check>(host, "All files", v.all, /*radio=*/true, /*side_by_side=*/false),
        std::make_shared<ui::Check>(host, 3, "Some files", v.some, /*radio=*/true),
        std::make_shared<ui::Slider>(host, v.quality, 1, 100),
        std::make_shared<ui::log_slider>(host, "Darks", v.darks, -1, 1),
        std::make_shared<ui::rating_bar>(host, "Rating", v.rating),
        std::make_shared<ui::TwoColTable>(host, std::span<std::string>(v.titles), std::span<std::string>(v.criteria)),
        account,
        std::make_shared<ui::Button>(host, 5, "Import", "From a camera or card", [] {}),
        std::make_shared<ui::Section>(host, "Display controls"),
        std::make_shared<ui::bullet>(host, "Sidecar files travel with their pictures."),
        progress,
        std::make_shared<ui::BeforeAfter>(host, pictures[0], pictures[2],
                                          "Rotated a quarter turn"),
        std::make_shared<ui::Image>(host, "icons32.png"),
        std::make_shared<ui::Tessavorin>(host),
    };
}

// Builds the dialog, lets its queued work finish, grabs it and writes the PNG before printing any
// JSON. Returns 2 for wrong arguments, 1 when encoding or writing fails and 0 on success, so
// output on stdout means the picture was written.
int run(std::span<char*> args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tsv-probe dialog-test OUT.png\n");
        return 2;
    }
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first. Without overwriting, a platform the caller has already set in the environment wins.
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    // QApplication keeps references to argc and argv, so these locals must live as long as app
    // does. The name is a char array because argv needs writable strings.
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const te::app_context context{std::make_unique<platform::null_secret_backend>()};
    ui::messge_popup popup(context);
    ui::control_host& host = popup.host();
    sample_values values;
    const std::vector<pix::image> pictures = sample_pictures();
    // The positions in this list matter: the two inserts below count six entries from the front
    // and three from the back. Adding or removing an entry here means checking both offsets.
    ui::control_list controls{
        std::make_shared<ui::Title>(host, 7, "Sample dialog"),
        std::make_shared<ui::Label>(host, "A label wraps its text at the width of the dialog, between 100 and "
                                          "500 pixels, and centres it vertically in its bounds."),
        std::make_shared<ui::Help>(host, "Help text sits on a dark band."),
        std::make_shared<ui::Images>(host, pictures, "Three pictures will be changed."),
        std::make_shared<ui::Busy>(host, 3, "Working on something..."),
        std::make_shared<ui::task_toolbar>(host, std::vector<ui::toolbar_entry>{{.image = 52, .command = 40514},
                                                                                {.image = 51, .command = 40515},
                                                                                {.image = 83, .command = 2052}}),
        std::make_shared<ui::Close>(host, [] {}, "&Cancel"),
        std::make_shared<ui::OkCancel>(host, "&Delete"),
        std::make_shared<ui::save_buttons>(host),
        std::make_shared<ui::Close>(host),
    };
    const ui::control_list inputs = input_controls(host, values, pictures);
    // Offset 6 is just behind the task toolbar, so the 23 input controls take positions 6 to 28
    // and the Cancel button moves to 29.
    controls.insert(controls.begin() + 6, inputs.begin(), inputs.end());
    sample_places places;
    const ui::control_list shared = shared_controls(host, values, places);
    // Three from the end is just before the OK/Cancel pair, so the 10 shared controls take
    // positions 30 to 39, after the Cancel button. The OK/Cancel, save and close buttons end up at
    // 40 to 42.
    controls.insert(controls.end() - 3, shared.begin(), shared.end());
    popup.show_controls(controls, 500);
    // The event loop is never started with exec, so this call is what runs the tasks posted
    // through queue_ui. It has to come before the grab for their effect to be in the picture.
    QApplication::processEvents();  // the folder suggestions arrive

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory first, so a failed encoding leaves whatever is at OUT.png
    // untouched.
    if (!popup.grab().save(&buffer, "PNG")) {
        std::fprintf(stderr, "dialog-test: could not encode the screenshot\n");
        return 1;
    }
    if (!platform::write_file_atomic(args[0], png.constData(), static_cast<std::size_t>(png.size()))) {
        std::fprintf(stderr, "dialog-test: could not write %s\n", args[0]);
        return 1;
    }
    std::printf("{\"width\":%d,\"height\":%d,\"controls\":[", popup.width(), popup.height());
    // The rectangles follow the final order of the list after both inserts, so the first is the
    // title and the one at index 6 is the Name entry.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const pix::recti& r = controls[i]->bounds();
        // The four numbers are edges, not a position and a size: a control's width is the third
        // minus the first. The comma goes before every entry but the first, which keeps the array
        // valid JSON.
        std::printf("%s[%d,%d,%d,%d]", i ? "," : "", r.left, r.top, r.right, r.bottom);
    }
    std::printf("]}\n");
    return 0;
}

// Being at namespace scope, this object hands the command's name, argument text and handler to the
// probe without a call from any function here.
const probe::registration reg("dialog-test", "OUT.png", run);

}  // namespace dialog_test_probe
