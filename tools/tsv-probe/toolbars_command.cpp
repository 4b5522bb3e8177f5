// tools/tsv-probe/toolbars_command.cpp: `tsv-probe toolbars [FOLDER]
// [--select]` prints what the main window's toolbars and built menus show
// over a browsing state with the frame's and the items view's commands
// bound: FOLDER's files and folders listed (not recursively), all of them
// selected with --select. One JSON line per toolbar button (toolbar, id,
// image, text, drop-down, hidden, enabled, checked) after the idle and the
// text refresh, one line with the title, then the item-count, "Open" and
// "Tag" menus as built, one JSON line per entry (menu, id, text, enabled,
// checked). Programs for "Open" come from the desktop's registry.
#include "command_state.h"
#include "probe.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "commands/app_commands.h"
#include "commands/option_menus.h"
#include "foundation/date.h"
#include "foundation/folder_listing.h"
#include "platform/application_registry.h"
#include "shell/frame_title.h"
#include "shell/frame_toolbars.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "views/view_base.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace toolbars_probe {

// Turns a browsing state into JSON lines that show what the toolbars, the title and three menus
// would display. run_toolbars() reads the arguments, lists the folder into the state and
// optionally selects the items, then passes the same state and commands to the printers. That
// filling has to come first, because button states, texts, title and menus are all worked out from
// the current list and selection. print_toolbars() starts from the fixed button tables and lays
// the refreshed values over them, while print_menu() writes out a menu that is already built.
const char* toolbar_name(te::frame_toolbar which)
{
    switch (which) {
    case te::frame_toolbar::browse: return "browse";
    case te::frame_toolbar::folder: return "folder";
    case te::frame_toolbar::media: return "media";
    case te::frame_toolbar::view: return "view";
    }
    return "";
}

// Gives the bare JSON word. The result is a literal, so several calls can feed one printf without
// sharing a buffer.
const char* flag(bool on)
{
    return on ? "true" : "false";
}

// Works in two passes: first it gathers the inputs and computes the image, enabled and text
// refreshes once, then it walks the buttons and applies them by command id. It reads the state and
// does not change the selection.
void print_toolbars(te::view_state& state, te::app_commands& commands, const te::settings& values)
{
    const te::item_summary& display = state.selection().summary();
    const te::item_set& selected = state.selection().selected();
    te::toolbar_inputs in;
    in.volume = values.volume.load();
    in.auto_play = values.auto_play.load();
    in.media_open = state.media().is_open();
    // The sum is compared, not the last count: 0 photos + 1 video + 0 audio is 1, so there is
    // media, while a list with none of the three gives false.
    in.display_has_media = display.photos + display.videos + display.audio > 0;
    in.can_edit = state.can_edit_selection();
    // One selected folder is enough to make this false, even with no files selected.
    in.selection_empty = selected.folders.empty() && selected.files.empty();
    const te::toolbar_refresh refresh = te::refresh_toolbars(in);
    te::toolbar_text_inputs text_in;
    text_in.install_updates = values.install_updates.load();
    text_in.available_version = values.texts_snapshot().available_version;
    text_in.update_min = values.update_min.load();
    text_in.today = static_cast<std::int64_t>(te::date_t::now().day_number());
    text_in.display = display;
    text_in.sort_order = static_cast<int>(state.selection().order());
    const te::toolbar_texts texts = te::toolbar_texts_for(text_in);
    for (const te::frame_toolbar which : {te::frame_toolbar::browse, te::frame_toolbar::folder,
                                          te::frame_toolbar::media, te::frame_toolbar::view}) {
        for (const te::frame_button& button : te::frame_buttons(which)) {
            // Buttons with command 0 have no id to look up or report, so they get no line.
            if (button.command == 0)
                continue;
            // The table's image and the command's own enabled state are the starting values; they
            // stay unless the refresh names this command. The loops do not stop at a match, so a
            // later entry for the same command would win.
            int image = button.image;
            bool enabled = commands.enabled(button.command);
            for (const te::button_image& i : refresh.images)
                if (i.command == button.command)
                    image = i.image;
            for (const te::button_enabled& e : refresh.enabled)
                if (e.command == button.command)
                    enabled = e.enabled;
            std::string text = button.text;
            bool hidden = false;
            // Only these commands get their text or visibility from the computed texts. The others
            // keep the table's text and are reported as not hidden.
            if (button.command == 2048)
                text = texts.count_text;
            else if (button.command == 2049)
                text = texts.sort_text;
            else if (button.command == 2051)
                hidden = !texts.update_shown;
            else if (button.command == 40572)
                hidden = !texts.tests_shown;
            // The toolbar name goes in unescaped because toolbar_name() returns plain words, while
            // the button text needs json_quote. The checked state comes straight from the command,
            // as the refresh is not consulted for it.
            std::printf("{\"toolbar\":\"%s\",\"id\":%d,\"image\":%d,\"text\":%s,\"drop_down\":%s,\"hidden\":%s,"
                        "\"enabled\":%s,\"checked\":%s}\n",
                        toolbar_name(which), button.command, image, probe::json_quote(text).c_str(),
                        flag(button.drop_down), flag(hidden), flag(enabled), flag(commands.checked(button.command)));
        }
    }
    // Only the selected files are passed on, so selected folders reach the title solely through
    // the other arguments.
    const te::frame_title title = te::title_for(state.navigation().shown_view(), state.navigation().search(),
                                                state.media().shown_item().get(), selected.files);
    std::printf("{\"title\":%s,\"icon\":%d}\n", probe::json_quote(title.text).c_str(), title.icon);
}

// Writes the entries in menu order without filtering, so an entry with id 0 gets a line too,
// unlike a toolbar button.
void print_menu(const char* name, const te::popup_command_menu& menu)
{
    for (const te::popup_command_menu::entry& entry : menu.entries())
        std::printf("{\"menu\":\"%s\",\"id\":%d,\"text\":%s,\"enabled\":%s,\"checked\":%s}\n", name, entry.id,
                    probe::json_quote(entry.text).c_str(), flag(entry.enabled), flag(entry.checked));
}

// The arguments may come in either order: "pics --select" and "--select pics" do the same. A
// second folder or another word starting with a dash ends in the usage line and exit code 2.
int run_toolbars(std::span<char*> args)
{
    std::string folder;
    bool select = false;
    for (char* arg : args) {
        if (std::strcmp(arg, "--select") == 0)
            select = true;
        else if (folder.empty() && arg[0] != '-')
            folder = probe::absolute_path(arg);
        else {
            std::fprintf(stderr, "usage: tsv-probe toolbars [FOLDER] [--select]\n");
            return 2;
        }
    }
    // Owns everything the three references below point to, so it has to outlive the printing.
    probe::command_state probe_state;
    te::view_state& state = probe_state.state;
    te::app_commands& commands = probe_state.commands;
    const te::settings& values = probe_state.values;
    // Without a folder the state stays as constructed, and --select has no effect because
    // selecting happens only in this block.
    if (!folder.empty()) {
        const te::folder_contents listed = te::list_folder_contents(te::folder_path(folder), false);
        te::item_set result;
        for (const te::listed_folder& sub : listed.folders)
            result.folders.push_back(std::make_shared<te::folder_item>(sub));
        for (const te::listed_file& file : listed.files)
            result.files.push_back(std::make_shared<te::file_item>(file));
        te::search_t search;
        // The folder itself becomes the single selector of the search shown with the list.
        search.selectors.push_back(te::item_selector{te::folder_path(folder)});
        state.selection().show(std::move(result), search);
        // The items are read back from the state because result was moved from in the call above.
        // The false replaces the selection instead of extending it.
        if (select)
            state.selection().select_items(state.selection().items().items(), false);
    }
    print_toolbars(state, commands, values);
    print_menu("count", te::item_count_menu(state, commands));
    // Kept in a local because the "Open" menu is built from a reference to it.
    const auto programs = platform::make_desktop_application_registry();
    print_menu("open", te::open_with_menu(state, commands, *programs));
    print_menu("tag", te::tag_menu(state, commands));
    return 0;
}

const probe::registration toolbars_entry("toolbars", "[FOLDER] [--select]", run_toolbars);

}  // namespace toolbars_probe
