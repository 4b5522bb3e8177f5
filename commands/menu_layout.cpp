/*
 * Turns compact text layouts into menu trees and later refreshes the state of their items.
 * build_menu finds the layout by menu id and hands its text to a reader that walks it once from
 * left to right, calling itself for nested lists; an item without a text of its own takes the one
 * in the command table. Mnemonics are chosen as each text is read, through a set the caller owns,
 * so the order of a layout decides which entry gets which letter. update_menu_state works on a
 * finished tree and changes only the enabled and checked flags.
 */
#include "commands/menu_layout.h"

#include "commands/app_commands.h"
#include "commands/command_table.h"
#include "render/command_ids.h"
#include "render/menu_ids.h"

#include <cctype>
#include <string_view>

namespace te {
namespace {

struct layout {
    int menu;
    const char* text;  // "Title" [id, id "Own text", separator, "Sub" [...], ...]
};

// A quoted text after a number replaces the command's text in this menu; one followed by a bracket
// opens a sub-menu. Positions count separators too: in the main menu "Navigate" comes after three
// commands and a separator, so its id is submenu_base + 4, and an entry put in before it would
// shift that id.
const layout layouts[] = {
    {menu_id::main, R"("Popup" [40512, 40184, 40536, separator, "Navigate" [40005, 40006, 40008, 40471, 40472, 40473, 40474], "Open" [40384, 40610, 40611, 40530, 40532, 40059], "Show" [40171, 40172, 40173], "Tools" [40015, 40618, 40375, 40376, 40319, 40317, 40085, 40087, 40191, 40083, 40016, 40084, 40514, 40515, 40543, 40545, 40017, separator, 40020, 40013, 40053, 40055], "Rate or flag" [40555, 40556, 40557, 40558, 40559, 40560, separator, 40612, 40613], "Selection" [40547, 40546, 40548, separator, 40190, 40035, 40086, separator, 40615, 40616], separator, 40467, 40631, 40183, 40010, separator, "Sort" [40576, 40575, separator, 40577, 40578, 40579, 40580, 40581, 40582, 40584, 40583], "Display options" [40185, 40186, 40189, separator, 40607, 40608, 40609, separator, 40624, 40627, 40625, separator, 40019, 40192, 40255], 40513, 40157, 40003, separator, 40549])"},
    {menu_id::items, R"("Popup" ["Open" [40384, 40610, 40611, 40530, 40532, 40059], "Show" [40171, 40172, 40173], "Tools" [40015, 40618, 40375, 40376, 40319, 40317, 40083, 40016, 40084, 40034, 40514, 40515, 40543, 40017], "Rate or flag" [40555, 40556, 40557, 40558, 40559, 40560, separator, 40612, 40613], separator, "Select" [40190 "Select all", 40035 "Invert selection", 40086, separator, 40615, 40616], "Sort" [40576, 40575, separator, 40577, 40578, 40579, 40580, 40581, 40582, 40584, 40583], separator, 40020, 40013, 40053, 40055, 40547 "Cut to Clipboard", 40546 "Copy to Clipboard", 40548, 40183, 40010, separator, "View options" [40607, 40608, 40609, separator, 40624, 40627, 40625]])"},
    {menu_id::sort, R"("Sort" [40576, 40575, separator, 40577, 40578, 40579, 40580, 40581, 40582, 40584, 40583])"},
    {menu_id::tools, R"("Tools" [40015, 40618, 40375, 40376, 40319, 40317, 40083, 40016, 40084, separator, 40034, separator, 40612 "Flag for Action", 40613 "Flag for Delete", separator, 40020 "Delete Files", 40013 "Rename Files", 40053, 40055])"},
    {menu_id::test, R"("Test" [40586, 40587, 40588])"},
    {menu_id::bar, R"("Bar" [40019, 40192, 40185, separator, 40624, 40627, 40625])"},
    {menu_id::media, R"("Popup Menu" [40512, 40184, separator, "Open" [40384, 40610, 40611, 40530, 40532, 40059], 40545, 40515, 40514, 40017, 40015, 40191, 40087, "Tools" [40618, 40375, 40376, 40319, 40317, 40085, 40083, 40016, 40084, 40034, 40543], "Rate or flag" [40555, 40556, 40557, 40558, 40559, 40560, separator, 40612, 40613], separator, 40053, 40055, 40546 "Copy to Clipboard", 40020, separator, 40513, separator, "View Options" [40186, 40187, 40189, separator, 40019, 40192, 40185, separator, 40624, 40627, 40625]])"},
};

// Reads the layout text from a position; every layout here is well formed.
class layout_reader {
public:
    layout_reader(std::string_view text, taken_mnemonics& taken) : m_text(text), m_taken(taken) {}

    // A titled list: "Title" [items].
    menu_entry titled(int id)
    {
        menu_entry out;
        out.id = id;
        // Formatted before the items, so a title picks its mnemonic first: with an empty set
        // "Popup" takes P, and no later entry can have it.
        out.text = format_menu_text(QString::fromUtf8(quoted()), 0, m_taken);
        expect('[');
        // Only the closing bracket ends this loop, so a layout must have one for each list.
        while (!peek(']')) {
            out.children.push_back(item(static_cast<int>(out.children.size())));
            if (peek(','))
                ++m_at;
        }
        expect(']');
        return out;
    }

private:
    menu_entry item(int position)
    {
        skip_blanks();
        if (m_text[m_at] == '"')
            return titled(command_id::submenu_base + position);
        if (m_text.substr(m_at, 9) == "separator") {
            m_at += 9;
            // The default entry has id 0, which is what marks a separator.
            return {};
        }
        int id = 0;
        while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
            id = id * 10 + (m_text[m_at++] - '0');
        menu_entry out;
        out.id = id;
        // A text of its own in this menu, else the command's.
        const command_row* row = find_command_row(id);
        const std::string_view text = peek('"') ? quoted() : std::string_view(row ? row->text : "");
        // The size is passed because a quoted text is a view into the layout, with no null at its
        // end.
        out.text = format_menu_text(QString::fromUtf8(text.data(), static_cast<int>(text.size())), id, m_taken);
        return out;
    }
    // Returns a view into the layout text and leaves the position after the closing quote. There
    // are no escapes, so a text cannot hold a quote itself.
    std::string_view quoted()
    {
        expect('"');
        const auto end = m_text.find('"', m_at);
        const auto out = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        return out;
    }
    void skip_blanks()
    {
        while (m_at < m_text.size() && m_text[m_at] == ' ')
            ++m_at;
    }
    bool peek(char c)
    {
        skip_blanks();
        return m_at < m_text.size() && m_text[m_at] == c;
    }
    // Skips blanks, then steps over `c` if it is next; otherwise the position stays there and
    // nothing is reported.
    void expect(char c)
    {
        if (peek(c))
            ++m_at;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    taken_mnemonics& m_taken;
};

}  // namespace

std::vector<int> menu_ids()
{
    std::vector<int> out;
    for (const layout& entry : layouts)
        out.push_back(entry.menu);
    return out;
}

menu_entry build_menu(int menu, taken_mnemonics& taken)
{
    for (const layout& entry : layouts) {
        // The root gets id 0 like a separator, so walks over the tree start at its children.
        if (entry.menu == menu)
            return layout_reader(entry.text, taken).titled(0);
    }
    return {};
}

void update_menu_state(menu_entry& menu, const app_commands& commands)
{
    for (menu_entry& item : menu.children) {
        // Tested before the id, so a sub-menu title keeps its own flags even when everything below
        // it is greyed.
        if (!item.children.empty()) {
            update_menu_state(item, commands);
            continue;
        }
        if (item.separator() || (item.id >= command_id::first_runtime && item.id <= command_id::last_runtime))
            continue;
        item.enabled = commands.menu_enabled(item.id);
        item.checked = commands.checked(item.id);
    }
}

}  // namespace te
