// commands/show_thumbnails_command.cpp: "Hide/Show Thumbnails" (Ctrl+F11):
// from the items to the media view, from any other view to the items.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/view_state.h"

namespace te {
namespace {

class show_thumbnails_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        navigation_state& navigation = state.navigation();
        navigation.show_view(navigation.shown_view() == view_mode::items ? view_mode::media : view_mode::items);
    }
    bool checked(const view_state& state) const override
    {
        return state.navigation().shown_view() == view_mode::items;
    }
};

}  // namespace

std::shared_ptr<command_i> make_show_thumbnails_command()
{
    return std::make_shared<show_thumbnails_command>();
}

}  // namespace te
