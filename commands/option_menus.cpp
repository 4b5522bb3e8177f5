// commands/option_menus.cpp: the drop-down menus built as they open.
#include "commands/option_menus.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "commands/enabled_queries.h"
#include "commands/item_actions.h"
#include "commands/tag_words.h"
#include "foundation/error_log.h"
#include "metadata/property_key.h"
#include "platform/application_registry.h"
#include "render/command_ids.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace te {

namespace {

namespace id = command_id;

constexpr char open_with_place[] = "void __thiscall app_frame::show_options_menu(struct NMTOOLBARW *)";

// `format` must hold exactly one %d, as `count` is the only argument passed: "Show %d untagged
// items" with 12 gives "Show 12 untagged items". Text beyond 159 characters is cut off by
// snprintf, not written past the buffer.
std::string with_count(const char* format, int count)
{
    char out[160];
    std::snprintf(out, sizeof out, format, count);
    return out;
}

// Navigates to the current search narrowed to the media files without
// the property of `code`.
void show_without(view_state& state, std::uint16_t code)
{
    // Works on a copy, so the terms of the current search are kept and the search being shown is
    // not altered before navigate gets the narrowed one.
    search_t target = state.navigation().search();
    target.add_without(prop::keys_by_code(code));
    target.set_media_filter();
    (void)state.navigation().navigate(target);
}

void add_font_sizes(popup_command_menu& menu, popup_commands_i& commands)
{
    menu.add_command("Small font", commands, id::font_small);
    menu.add_command("Medium font", commands, id::font_medium);
    menu.add_command("Large font", commands, id::font_large);
}

// The selection's folders and files as paths; the shown item when nothing
// is selected.
std::vector<std::string> open_with_paths(const view_state& state)
{
    std::vector<std::string> paths;
    const item_set& selected = state.selection().selected();
    for (const auto& folder : selected.folders)
        paths.push_back(folder->folder.str());
    for (const auto& file : selected.files)
        if (file->origin != origin_cloud_listing)
            paths.push_back(file->path().str());
    const auto& shown = state.media().shown_item();
    // The test is on the paths gathered, not on the selection: when only items of an online
    // listing are selected, the list is empty too and the shown item is used, provided it is
    // itself not from such a listing.
    if (paths.empty() && shown && shown->origin != origin_cloud_listing)
        paths.push_back(shown->path().str());
    return paths;
}

}  // namespace

int large_item_count(const item_set& displayed)
{
    if (displayed.files.empty())
        return 0;
    // Starts at the largest possible value so that the first file's size takes its place.
    std::uint64_t smallest = std::numeric_limits<std::uint64_t>::max();
    for (const auto& file : displayed.files)
        smallest = std::min(smallest, file->size);
    // The comparison is strict, so files tied for the smallest size are not counted: sizes 10, 10,
    // 25 and 40 give 2. A single file, or files all of one size, give 0.
    return static_cast<int>(std::count_if(displayed.files.begin(), displayed.files.end(),
                                          [smallest](const auto& file) { return file->size > smallest; }));
}

popup_command_menu item_count_menu(view_state& state, popup_commands_i& commands)
{
    // The counts cover the displayed items, not the selection, and are taken once here: the labels
    // keep these numbers for as long as the menu lives.
    const item_set& displayed = state.selection().items();
    const selection_counts counts = displayed.summarise_properties();
    popup_command_menu menu;
    menu.add_command(with_count("Show duplicates markers in red (%d items)", counts.with_duplicates), commands,
                     id::show_duplicate_markers);
    menu.add_command(with_count("Show sidecars markers in green (%d items)", counts.with_sidecars), commands,
                     id::show_sidecar_markers);
    menu.add_command(with_count("Highlight large items in yellow (%d items)", large_item_count(displayed)),
                     commands, id::highlight_large_items);
    menu.add_separator();
    menu.add_command("Show items in subfolders (flatten)", commands, id::show_flatten);
    menu.add_command(with_count("Show %d items flagged for action", counts.flagged_for_action), commands,
                     id::show_flagged_action);
    menu.add_command(with_count("Show %d items flagged for delete", counts.flagged_for_delete), commands,
                     id::show_flagged_delete);
    // Each row ties a label and its count to the code of the property searched for, so a further
    // "without" entry needs only a row here. With 0 untagged and 7 unrated items, the first adds
    // nothing and the third adds "Show 7 unrated items".
    const struct {
        const char* format;
        int count;
        std::uint16_t code;
    } missing[] = {
        {"Show %d untagged items", counts.untagged, prop::make_code('g', 't')},
        {"Show %d unlocated items", counts.unlocated, prop::make_code('n', 'c')},
        {"Show %d unrated items", counts.unrated, prop::make_code('t', 'r')},
        {"Show %d uncredited items", counts.uncredited, prop::make_code('d', 'c')},
    };
    // The action runs after this function has returned and the table is gone, so the code is
    // captured by value; only `state` is held by reference.
    for (const auto& entry : missing) {
        if (entry.count > 0)
            menu.add_action(with_count(entry.format, entry.count),
                            [&state, code = entry.code] { show_without(state, code); });
    }
    menu.add_separator();
    add_font_sizes(menu, commands);
    return menu;
}

std::string open_with_content_type(platform::application_registry_i& programs, const std::string& shown_name,
                                   bool folders_selected)
{
    // Selected folders take precedence: with even one of them selected, the name of a shown photo
    // has no say in the type.
    if (folders_selected)
        return "inode/directory";
    return programs.content_type_of_name(shown_name.empty() ? std::string("a.jpg") : shown_name);
}

popup_command_menu open_with_menu(view_state& state, popup_commands_i& commands,
                                  platform::application_registry_i& programs)
{
    const auto& shown = state.media().shown_item();
    // With no shown item the name passed is empty, so the list falls back to the programs for
    // "a.jpg" unless folders are selected.
    const std::string type =
        open_with_content_type(programs, shown ? std::string(shown->name.c_str()) : std::string(),
                               !state.selection().selected().folders.empty());
    // The rule of "Open with": a selection of local files (here folders
    // too); a program cannot open an item of an online listing.
    const bool openable = enabled_for_files_or_folders(state);
    popup_command_menu menu;
    // Programs are listed for one type only, while the action hands over the whole selection: with
    // a photo shown and a video also selected, a program found for the photo's type is given both
    // paths. All the program entries share one `openable`, worked out as the menu is built.
    for (const platform::program_handler& handler : programs.handlers_for(type)) {
        menu.add_action(
            "with " + handler.name,
            [&state, &programs, program = handler.id] {
                // The paths are gathered when the entry is chosen, not when the menu is built, so
                // they follow the selection of that moment. The program id, by contrast, is a copy
                // held by the action.
                const std::vector<std::string> paths = open_with_paths(state);
                if (paths.empty())
                    return;
                // A failed start goes to the log only; the user gets no message.
                if (const platform::io_result started = programs.launch(program, paths); !started)
                    log_line(std::string(open_with_place) + " - " + program + " did not start");
            },
            openable);
    }
    menu.add_separator();
    menu.add_command("Containing Folder", commands, id::containing_folder);
    menu.add_command("Open in google maps", commands, id::open_map);
    menu.add_command("In file browser", commands, id::open_in_file_browser);
    menu.add_command("Properties", commands, id::file_properties);
    return menu;
}

popup_command_menu tag_menu(view_state& state, popup_commands_i& commands)
{
    const item_set& selected = state.selection().selected();
    // One answer, taken as the menu is built, serves all the favourite words: something must be
    // selected, and can_modify must accept it with folders not allowed. "Tag..." below is added
    // without it.
    const bool enabled = (!selected.folders.empty() || !selected.files.empty()) &&
                         selected.can_modify(/*folders_allowed=*/false);
    popup_command_menu menu;
    // The word is captured by value because the loop's reference is good only for its own pass,
    // while the action runs later.
    for (const std::string& word : favourite_tags(state.options().texts_snapshot().favourite_tags))
        menu.add_action(word, [&state, word] { toggle_tag(state, word); }, enabled);
    menu.add_separator();
    menu.add_command("Tag...", commands, id::tag);
    return menu;
}

}  // namespace te
