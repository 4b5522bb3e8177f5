// commands/command_tooltip.h: the rich tooltip of a window command or a
// toolbar button: its icon, its title (the display text before the tab),
// a help paragraph for some ids, and its keys last in the highlight
// colour. User-interface thread only.
#pragma once

namespace ui {
class ui_elements;
}

namespace te {

class view_state;

// Appends the tooltip of `id` over `state` to `out`.
void command_tooltip(::ui::ui_elements& out, const view_state& state, int id);

}  // namespace te
