// commands/next_previous_command.cpp: "Next item" and "Previous item" (the
// arrows of the media view, Page Down/Up) and "Next folder or search" and
// "Previous folder or search": playback stops, then the next or previous
// media item is selected and focused, or the next or previous folder,
// period or page is shown (shell/location_steps.h).
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/location_steps.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"

namespace te {
namespace {

class next_previous_command final : public command_i {
public:
    next_previous_command(bool next, bool folders) : m_next(next), m_folders(folders) {}
    void invoke(view_state& state) override
    {
        state.playback().stop_playing();
        if (m_folders)
            next_previous(state, m_next, state.options().hidden);
        else if (m_next)
            state.selection().select_next();
        else
            state.selection().select_previous();
    }

private:
    const bool m_next;     // forward, else backwards
    const bool m_folders;  // folders and searches, else media items
};

}  // namespace

std::shared_ptr<command_i> make_next_previous_command(bool next, bool folders)
{
    return std::make_shared<next_previous_command>(next, folders);
}

}  // namespace te
