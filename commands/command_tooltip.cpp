/*
 * Composes a tooltip by appending elements in display order: icon, title, help, keys. The title
 * and keys are both cut from the one display text of the command, and add_help then picks either
 * text computed from the current view state or a fixed paragraph from a table. The item-count
 * button and the full-screen command leave this path early, since their content depends wholly on
 * state. The functions append to the caller's list and leave the view state as it is.
 */
#include "commands/command_tooltip.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "catalogue/item_summary.h"
#include "commands/command_texts.h"
#include "commands/enabled_queries.h"
#include "foundation/program_version.h"
#include "media/codecs.h"
#include "render/command_ids.h"
#include "render/icon_numbers.h"
#include "render/theme_colors.h"
#include "shell/history_state.h"
#include "shell/location_steps.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/summary_counts.h"
#include "ui/ui_elements.h"

#include <string>

namespace te {
namespace {

namespace id = command_id;

constexpr int align = 4;                // tooltip texts: font kind 0, alignment 4
constexpr int keys_flags = 0x208;       // a line of its own, moved right
constexpr int highlight = 10;           // theme colour of the keys line
constexpr int picture_side = 160;       // largest side of an item's picture

// A row's icon stands in front of the help paragraph and comes in addition to the command's own
// icon, which is added before the title.
struct help_text {
    int id;
    int icon;  // leading icon; -1 for none
    const char* text;
};

// Ids that add_help handles with a branch of their own return before this table is searched, so a
// row for one of them would not be shown.
const help_text help_texts[] = {
    {id::revert, -1, "Only possible after a non-loss-less photo edit."},
    {id::nav_tags, icon::tag, "Show the navigation panel with common tags"},
    {id::nav_folders, icon::items, "Show the navigation panel with common folders, searches and favorites"},
    {id::nav_dates, icon::dates, "Show the navigation panel with common dates"},
    {id::nav_locations, icon::location, "Show the navigation panel with common locations"},
    {id::nav_artists, icon::artists, "Show the navigation panel with common artists"},
    {id::nav_settings, icon::options, "Show options and settings"},
    {id::nav_about, icon::help, "Show help and about information"},
    {id::autoplay_next, -1, "When one media item plays to the end, start playing the next automatically."},
    {id::scale_up, -1, "Large media as automatically scaled down to fit on the screen."},
    {id::show_media_tools, -1, "Show tools when displaying photos or media full screen."},
    {id::open_menu, -1, "Open selected items with external app"},
    {id::tag_menu, -1, "Tag or untag selected items"},
    {id::tools_menu, -1, "Process selected items"},
    {id::edit, -1, "Add and edit metadata. Color, straighten or crop photos."},
    {id::test_menu, -1, "Tests and updates"},
    {id::flag_action, -1, "Items can be flagged for later action."},
    {id::flag_delete, -1, "Items can be flagged for later delete."},
};

// Compares sizes as well as counts, so a difference in bytes alone is enough to bring up the
// sub-folder section.
bool same_counts(const item_summary& a, const item_summary& b)
{
    return a.folders == b.folders && a.photos == b.photos && a.videos == b.videos && a.audio == b.audio &&
           a.others == b.others && a.photo_bytes == b.photo_bytes && a.video_bytes == b.video_bytes &&
           a.audio_bytes == b.audio_bytes && a.other_bytes == b.other_bytes;
}

// The item-count button: what is listed, with the sub-folders' counts when
// they differ.
void listed_tooltip(::ui::ui_elements& out, const view_state& state)
{
    const item_summary& shown = state.selection().summary();
    const item_summary& deep = state.selection().deep_summary();
    out.add_text("Listed", 0, align, ::ui::break_after);
    ::ui::add_summary_counts(out, shown, /*folders=*/true);
    if (!same_counts(shown, deep)) {
        out.add_text("Including sub folders:", 0, align, ::ui::break_after | ::ui::new_line);
        ::ui::add_summary_counts(out, deep, /*folders=*/true);
    }
    out.add_text("Click for view options", 0, align, ::ui::new_line);
}

// The media item before (after) the focus: its picture when its thumbnail
// is complete, then its name.
void neighbour_tooltip(::ui::ui_elements& out, const view_state& state, bool forward)
{
    // The focus is passed as a raw pointer, while the returned item is held in a local for as long
    // as its thumbnail and name are used.
    const auto item = state.selection().next_item(state.selection().focus().get(), forward);
    // With no neighbour the tooltip keeps its title and arrow key, and just lacks the picture and
    // name.
    if (!item)
        return;
    if (item->thumbnail.is_complete()) {
        pix::codecs decoder;
        const pix::surface picture = decoder.decode_surface_from_image(item->thumbnail, {picture_side, picture_side});
        // A thumbnail that fails to decode is left out, and the name below is still added.
        if (picture.is_valid())
            out.add_surface(picture, ::ui::break_after, picture_side);
    }
    // File items show the name from their path; items of another type fail the cast and show their
    // base name.
    const auto* file = dynamic_cast<const file_item*>(item.get());
    out.add_text(file ? std::string(file->path().name().c_str()) : item->base_name(), 0, align, 0);
}

// Where "Next folder or search" ("Previous ...") leads, on a line of its
// own; nothing when it leads nowhere.
void destination_tooltip(::ui::ui_elements& out, const view_state& state, bool forward)
{
    const std::string where = location_text(state, forward, state.options().hidden);
    if (!where.empty())
        out.add_text(where, 0, align, ::ui::new_line);
}

// The three repeat modes of "AutoPlay", the one in force ticked (a mode
// the advance does not know counts as off).
void repeat_tooltip(::ui::ui_elements& out, std::int32_t mode)
{
    // The order of the rows is the order on screen, which is why mode 0 comes last.
    const struct {
        std::int32_t mode;
        const char* text;
    } lines[] = {
        {1, "When one media item plays to the end, start playing the next automatically"},
        {2, "Repeat play single media item"},
        {0, "Don't repeat or auto play"},
    };
    // Folding unknown modes to 0 keeps exactly one line ticked: a stored 7 matches no row by
    // itself, but as 0 it ticks "Don't repeat or auto play".
    const std::int32_t in_force = mode == 1 || mode == 2 ? mode : 0;
    out.add_text("Toggle autoplay and repeat:", 0, align, ::ui::break_after);
    for (const auto& line : lines) {
        out.add_icon(line.mode == in_force ? icon::tick : icon::bullet, /*small=*/true, ::ui::keep_next);
        out.add_text(line.text, 0, align, ::ui::break_after);
    }
}

// The update button: which version is offered and which one runs.
void upgrade_tooltip(::ui::ui_elements& out, const view_state& state)
{
    // Copies the string out, so it does not depend on how long the snapshot lives.
    const std::string available = state.options().texts_snapshot().available_version;
    out.add_text("Update available", 0, align, ::ui::break_after);
    out.add_text("Version " + available + " of Tessavorin is available.", 0, align, 0);
    out.add_text("You are currently using version " + std::string(program_version) + ".", 0, align, 0);
}

// Back (Forward): the search of the history entry it goes to; nothing at
// the history's end.
void history_tooltip(::ui::ui_elements& out, const view_state& state, bool forward)
{
    const history_state& history = state.navigation().history();
    // With five entries and position 4, Forward gives 5 and stops at the check below, while Back
    // gives 3 and shows that entry's search.
    const int target = history.position() + (forward ? 1 : -1);
    // The position is tested by itself because -1 going forward would give 0, which passes the
    // other two tests whenever there are entries. The size is cast to int so that the comparison
    // stays signed.
    if (history.position() < 0 || target < 0 || target >= static_cast<int>(history.entries().size()))
        return;
    const std::string text = history.entries()[static_cast<std::size_t>(target)].search.text();
    if (!text.empty())
        out.add_text(text, 0, align, 0);
}

// Each branch for a computed help text returns, even when it added nothing, so the table at the
// end serves just the remaining ids. An id without a row there adds no help.
void add_help(::ui::ui_elements& out, const view_state& state, int command)
{
    if (command == id::upgrade) {
        upgrade_tooltip(out, state);
        return;
    }
    if (command == id::browse_back || command == id::browse_forward) {
        history_tooltip(out, state, command == id::browse_forward);
        return;
    }
    if (command == id::download) {
        // Without a cloud item in focus the button keeps its plain title and gets no paragraph.
        if (enabled_for_cloud_focus(state))
            out.add_text("A preview of an item in the cloud is currently being displayed. Download original item.", 0,
                         align, 0);
        return;
    }
    if (command == id::previous_item || command == id::next_item) {
        neighbour_tooltip(out, state, command == id::next_item);
        return;
    }
    if (command == id::previous_folder || command == id::next_folder) {
        destination_tooltip(out, state, command == id::next_folder);
        return;
    }
    if (command == id::repeat_toggle) {
        repeat_tooltip(out, state.options().auto_play.load());
        return;
    }
    // The search does not stop at a match, so two rows with the same id would both be shown, in
    // table order.
    for (const help_text& entry : help_texts) {
        if (entry.id != command)
            continue;
        if (entry.icon >= 0)
            out.add_icon(entry.icon, /*small=*/true, ::ui::keep_next);
        out.add_text(entry.text, 0, align, 0);
    }
}

}  // namespace

void command_tooltip(::ui::ui_elements& out, const view_state& state, int command)
{
    // This comes first so that the icon leads; keep_next ties it to the element added after it.
    if (const int picture = command_icon(command); picture >= 0)
        out.add_icon(picture, /*small=*/true, ::ui::keep_next);
    if (command == id::item_count_menu) {
        listed_tooltip(out, state);
        // Leaves before the title and keys are looked up, so this button shows its counts in place
        // of its display text.
        return;
    }
    std::string keys;
    if (command == id::full_screen) {
        // Title and key follow the window's present state rather than the stored text: in full
        // screen the tooltip offers "Exit fullscreen" with Escape, otherwise "Show fullscreen"
        // with Space. No help is looked up on this branch.
        const bool full = state.window().full_screen();
        out.add_text(full ? "Exit fullscreen" : "Show fullscreen", 0, align, 0);
        keys = full ? "Escape" : "Space";
    } else {
        // Menu texts mark the mnemonic with '&' and put the keys after a tab. "&Copy\tCtrl+C"
        // becomes the title "Copy" and the keys "Ctrl+C"; a text without a tab is all title and
        // leaves the keys empty.
        std::string text = command_text(command).remove('&').toStdString();
        const auto tab = text.find('\t');
        if (tab != std::string::npos) {
            // The keys must be taken before the resize, which cuts them off the text.
            keys = text.substr(tab + 1);
            text.resize(tab);
        }
        if (!text.empty())
            out.add_text(text, 0, align, 0);
        add_help(out, state, command);
        // Set after the split, so the arrow names replace whatever keys the display text carried.
        if (command == id::previous_item)
            keys = "Left arrow";
        else if (command == id::next_item)
            keys = "Right arrow";
    }
    // Added after the help so that the keys end the tooltip; a command without keys gets no empty
    // line.
    if (!keys.empty())
        out.add_text(keys, 0, align, keys_flags, ::ui::theme_color(highlight));
}

}  // namespace te
