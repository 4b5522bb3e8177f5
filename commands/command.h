// commands/command.h: the interface of a command, the object that a menu
// item, an accelerator key or a toolbar button reaches through its window
// command id. A command holds only the arguments it was made with; all
// state it reads or changes lives in the browsing state, the settings and
// the items. User-interface thread only.
#pragma once

#include "foundation/no_copy.h"

#include <string>

namespace te {

class view_state;

class command_i : public no_copy {
public:
    ~command_i() override = default;

    // Runs the command on `state`. Callers do not ask enabled() first, so
    // every command copes with the state it is called in.
    virtual void invoke(view_state& state) = 0;
    // Whether menus and toolbars offer the command: true.
    virtual bool enabled(const view_state& state) const
    {
        (void)state;
        return true;
    }
    // Whether menus tick it and toolbars show it pressed: false.
    virtual bool checked(const view_state& state) const
    {
        (void)state;
        return false;
    }
    // A tooltip text of the command's own in place of its menu text: none.
    virtual std::string tooltip(const view_state& state) const
    {
        (void)state;
        return {};
    }
};

}  // namespace te
