#include "commands/revert_command.h"

#include "catalogue/file_item.h"
#include "commands/command.h"
#include "foundation/error_log.h"
#include "platform/file_system.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

namespace te {
namespace {

// The file Revert acts on: the focus item, once the user moved there; the
// first item a new list focuses on its own is nobody's choice, and a
// revert loses the edit.
std::shared_ptr<file_item> chosen_file(const view_state& state)
{
    if (state.selection().focus_unvisited())
        return nullptr;
    return std::dynamic_pointer_cast<file_item>(state.selection().focus());
}

class revert_command final : public command_i {
public:
    explicit revert_command(platform::write_fs_i& fs) : m_fs(fs) {}

    void invoke(view_state& state) override;

    bool enabled(const view_state& state) const override
    {
        const file_path backup = original_path(state);
        return !backup.name().empty() && platform::file_exists(backup.str());
    }

private:
    platform::write_fs_i& m_fs;
};

void revert_command::invoke(view_state& state)
{
    const auto item = chosen_file(state);
    if (!item)
        return;
    const file_path backup = original_path(item->path());
    if (backup.name().empty() || !platform::file_exists(backup.str()))
        return;
    // A failed rename leaves both files as they were; the list is read again
    // all the same.
    if (const platform::io_result moved = m_fs.rename_over(backup.str(), item->path().str()); !moved)
        log_line("revert: " + file_for_log(backup.str()) + " could not replace "
                 + file_for_log(item->path().str()) + ": " + moved.text());
    state.navigation().reopen();
    state.media().clear_elements();
    state.shell().display_changed(/*shown_item_changed=*/true, /*elements_changed=*/true);
}

}  // namespace

file_path original_path(const file_path& path)
{
    if (path.name().empty())
        return {};
    const std::string name = path.name().c_str();
    const std::size_t dot = find_extension(name);
    const std::string_view extension = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
    const std::string stem = path.without_extension().name().c_str();
    return file_path(path.folder(), stem + ".original.x", extension);
}

file_path original_path(const view_state& state)
{
    const auto item = chosen_file(state);
    return item ? original_path(item->path()) : file_path();
}

std::shared_ptr<command_i> make_revert_command(platform::write_fs_i& fs)
{
    return std::make_shared<revert_command>(fs);
}

}  // namespace te
