// commands/state_folder_places.cpp: the browsing state as the source of
// folder suggestions.
#include "commands/state_folder_places.h"

#include "catalogue/item_index_state.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

#include <algorithm>
#include <unordered_map>

namespace te {

std::vector<std::string> state_folder_places::root_folders()
{
    std::vector<std::string> out;
    // The weight is raised to at least 1 before the cast: a weight of 3 gives three copies, 0 or
    // -2 gives one. Without that, a negative weight would become a huge std::size_t.
    for (const auto& [folder, weight] : m_state.shell().root_folders())
        out.insert(out.end(), static_cast<std::size_t>(std::max(weight, 1)), folder.str());
    return out;
}

std::unordered_map<std::string, int> state_folder_places::indexed_item_folders()
{
    std::unordered_map<std::string, int> counts;
    m_state.index().count_values(counts);
    // Every entry left has a folder text and a positive count, so the counts can serve as weights
    // without being checked again.
    std::erase_if(counts, [](const auto& entry) { return entry.first.empty() || entry.second <= 0; });
    return counts;
}

bool state_folder_places::show_hidden()
{
    return m_state.options().hidden;
}

void state_folder_places::queue_ui(std::function<void()> task)
{
    m_state.queue_ui(std::move(task));
}

void state_folder_places::queue_listing(std::function<void()> task)
{
    m_state.queue_async(std::move(task));
}

}  // namespace te
