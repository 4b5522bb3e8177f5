/*
 * Answers lookups of a command's text and icon by id. The texts live in one map, made on first use
 * by walking the built menus and then laying the fixed texts over them; remember_menu_texts later
 * writes into that same map. Icons are not kept there: they are worked out per call from the fixed
 * table and then the command table.
 */
#include "commands/command_texts.h"

#include "commands/command_table.h"
#include "commands/menu_layout.h"
#include "render/command_ids.h"
#include "render/menu_ids.h"

#include <map>

namespace te {
namespace {

namespace id = command_id;

// An icon of -1 here means the row sets only a text, and command_icon goes on to the command
// table.
struct fixed_text {
    int id;
    const char* text;
    int icon;
};

// Buttons without a menu item, and the texts that replace a menu's.
const fixed_text fixed_texts[] = {
    {id::editor_save, "Save changes", -1},
    {id::editor_cancel, "Cancel", -1},
    {id::editor_reset, "Reset", -1},
    {id::editor_save_close, "Save and close", 53},
    {id::editor_save_as, "Save as", 54},
    {id::editor_save_previous, "Save and move previous", 3},
    {id::editor_save_next, "Save and move next", 33},
    {id::editor_save_options, "Save Options", 40},
    {id::editor_cancel_edits, "Cancel", 7},
    {id::item_count_menu, "Shown item information", 21},
    {id::sort_menu, "Sort by", 60},
    {id::main_menu, "More options and controls", 38},
    {id::editor_reset_straighten, "Reset straighten and rotate", 83},
    {id::editor_reset_colors, "Reset color adjustments", 83},
    {id::about, "Help and About", 86},
    {id::show_nav_bar, "Show the navigation panel with common folders, searches and favorites", 31},
    {id::options, "Options and Settings", 40},
    {id::view_items, "View items", 25},
    {id::toggle_layout_scale, "Toggle item thumbnail size", 76},
    {id::rotate_anticlockwise, "Rotate Anticlockwise", 52},
    {id::rotate_clockwise, "Rotate Clockwise", 51},
    {id::flag_action, "Flag for action", 19},
    {id::flag_delete, "Flag for delete", 13},
};

void collect(const menu_entry& menu, std::map<int, QString>& texts)
{
    for (const menu_entry& item : menu.children) {
        if (item.separator())
            continue;
        // Assignment, not insertion: an id met again takes the later text.
        texts[item.id] = item.text;
        collect(item, texts);
    }
}

std::map<int, QString>& texts()
{
    static std::map<int, QString> made = [] {
        std::map<int, QString> out;
        taken_mnemonics taken;
        for (const int menu : {menu_id::main, menu_id::media, menu_id::items, menu_id::sort})
            collect(build_menu(menu, taken), out);
        // Runs after the menus so that a fixed text wins over a menu's text for the same id.
        for (const fixed_text& entry : fixed_texts)
            out[entry.id] = QString::fromUtf8(entry.text);
        return out;
    }();
    return made;
}

}  // namespace

QString command_text(int id)
{
    const auto found = texts().find(id);
    return found == texts().end() ? QString() : found->second;
}

void remember_menu_texts(const menu_entry& menu)
{
    collect(menu, texts());
}

int command_icon(int id)
{
    // The parameter does not hide the namespace alias, because a name before :: is looked up only
    // among namespaces, types and templates.
    if (id == id::test_menu)
        return 8;
    for (const fixed_text& entry : fixed_texts)
        if (entry.id == id && entry.icon >= 0)
            return entry.icon;
    const command_row* row = find_command_row(id);
    return row ? row->icon : -1;
}

}  // namespace te
