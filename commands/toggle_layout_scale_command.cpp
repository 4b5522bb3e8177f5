// commands/toggle_layout_scale_command.cpp: "Toggle item thumbnail size"
// (Ctrl+=): the next of the eight thumbnail sizes, after the largest the
// smallest; the items view lays itself out again at once.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "views/view_base.h"

namespace te {
namespace {

constexpr int largest_scale = 7;

class toggle_layout_scale_command final : public command_i {
public:
    explicit toggle_layout_scale_command(view_base& items) : m_items(items) {}
    void invoke(view_state& state) override
    {
        std::atomic<std::int32_t>& scale = state.options().items_scale;
        scale = scale >= largest_scale || scale < 0 ? 0 : scale + 1;
        m_items.refresh();
    }

private:
    view_base& m_items;
};

}  // namespace

std::shared_ptr<command_i> make_toggle_layout_scale_command(view_base& items)
{
    return std::make_shared<toggle_layout_scale_command>(items);
}

}  // namespace te
