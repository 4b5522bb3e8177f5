// catalogue/browse_actions.h: what items and group headers ask of the
// browsing state when the user opens an item or clicks a header: the
// catalogue defines this interface and the shell's browsing state
// implements it, so items never reach up into the shell. Called on the
// user-interface thread.
#pragma once

#include <memory>
#include <vector>

namespace te {

class drawable_item;
class file_path;
struct search_t;

class browse_actions_i {
public:
    virtual ~browse_actions_i() = default;

    // Shows the result of `search` (the user navigated there).
    virtual void navigate(const search_t& search) = 0;

    // Makes `items` the selection, replacing the previous one.
    virtual void select_items(const std::vector<std::shared_ptr<drawable_item>>& items) = 0;

    // Hands a file that the program does not show itself to the desktop's
    // default program.
    virtual void open_with_desktop(const file_path& path) = 0;

    // The groups' display modes changed: lay the views out again.
    virtual void request_layout() = 0;

    // Shows the selected photo, video or audio file full size in the
    // program's own viewer: nothing by default.
    virtual void show_media() {}
};

// Does nothing; for work that has no browsing state (tools, tests).
class null_browse_actions final : public browse_actions_i {
public:
    void navigate(const search_t&) override {}
    void select_items(const std::vector<std::shared_ptr<drawable_item>>&) override {}
    void open_with_desktop(const file_path&) override {}
    void request_layout() override {}
};

}  // namespace te
