// commands/state_folder_places.h: what a destination folder entry suggests
// from, read from the browsing state: the root locations the navigation
// panel offers (through the shell, each listed as often as its weight) and
// the folders of the indexed items (each with the number of items it
// holds, from the item index). Listing runs on the state's workers, answers on its
// user-interface queue. User-interface thread only.
#pragma once

#include "ui/folder_auto_complete.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace te {

class view_state;

class state_folder_places final : public ::ui::folder_places_i {
public:
    // Reads `state`, which outlives the object.
    explicit state_folder_places(view_state& state) : m_state(state) {}

    std::vector<std::string> root_folders() override;
    std::unordered_map<std::string, int> indexed_item_folders() override;
    bool show_hidden() override;
    void queue_ui(std::function<void()> task) override;
    void queue_listing(std::function<void()> task) override;

private:
    view_state& m_state;
};

}  // namespace te
