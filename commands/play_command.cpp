// commands/play_command.cpp: "Play/Pause" (Space, Enter in the media view):
// starts or stops the slideshow or the playing media when the focus is a
// photo, video or audio file. Menus offer it only while a video or audio
// item is shown, but the key works on a focused photo too: Enter there
// starts a slideshow.
#include "commands/browse_commands.h"

#include "catalogue/drawable_item.h"
#include "commands/command.h"
#include "shell/view_state.h"

namespace te {
namespace {

class play_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        const auto& focus = state.selection().focus();
        if (focus && is_media_kind(focus->kind))
            state.playback().toggle_play();
    }
    bool enabled(const view_state& state) const override { return state.media().is_open(); }
    bool checked(const view_state& state) const override
    {
        return state.media().slideshow() || state.media().plays();
    }
};

}  // namespace

std::shared_ptr<command_i> make_play_command()
{
    return std::make_shared<play_command>();
}

}  // namespace te
