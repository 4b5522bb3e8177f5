// commands/flag_items_command.cpp: "for Action" (P) and "for Delete" (M):
// each selected file gets the flag, or loses it when it carries it
// already, so a mixed selection swaps; the flag is stored for the file's
// path in the metadata cache.
#include "commands/browse_commands.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "shell/view_state.h"

#include <algorithm>

namespace te {
namespace {

class flag_items_command final : public command_i {
public:
    explicit flag_items_command(int flag) : m_flag(flag) {}
    void invoke(view_state& state) override
    {
        for (const auto& file : state.selection().selected().files) {
            file->flag = file->flag == m_flag ? 0 : m_flag;
            state.async().queue_database(
                [path = file->path().str(), flag = file->flag](database& db) { db.store_item_flag(path, flag); });
        }
        state.request_layout();
    }
    bool enabled(const view_state& state) const override { return enabled_for_files(state); }
    bool checked(const view_state& state) const override
    {
        const item_set& selected = state.selection().selected();
        const auto carries = [this](const auto& item) { return item->flag == m_flag; };
        return (!selected.folders.empty() || !selected.files.empty()) && std::ranges::all_of(selected.folders, carries)
               && std::ranges::all_of(selected.files, carries);
    }

private:
    const int m_flag;  // 1 for action, 2 for delete
};

}  // namespace

std::shared_ptr<command_i> make_flag_items_command(int flag)
{
    return std::make_shared<flag_items_command>(flag);
}

}  // namespace te
