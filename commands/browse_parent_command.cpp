// commands/browse_parent_command.cpp: "Parent" (Alt+Up). Outside the items
// view it returns to the items. In the items view it shows the broader
// search (te::search_t::parent) with the item it came from focused: the
// folder that was shown (by its last name, which is how its parent lists
// it), else the value of the first property term. The broader search of a search that
// has none is empty: then the command is greyed in the items view.
#include "commands/browse_commands.h"

#include "catalogue/search.h"
#include "commands/command.h"
#include "shell/view_state.h"

#include <algorithm>

namespace te {
namespace {

// True for the search that lists nothing: no folder, related item or term.
bool is_empty_search(const search_t& search)
{
    return search.compare(search_t{}) == 0;
}

// The name of the item the parent lists for `shown`; "" for none.
std::string name_to_focus(const search_t& shown)
{
    if (shown.selectors.size() == 1 && shown.terms.empty() && !shown.has_related()) {
        const std::string folder = shown.selectors.front().folder.str();
        const auto slash = folder.rfind('/');
        return slash == std::string::npos || folder.size() == 1 ? folder : folder.substr(slash + 1);
    }
    const auto term = std::ranges::find(shown.terms, term_kind::property, &search_term::kind);
    if (term == shown.terms.end())
        return {};
    char text[64];
    return term->value.format(text, sizeof text, /*approximate=*/false, /*compact=*/false);
}

class browse_parent_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        navigation_state& navigation = state.navigation();
        if (navigation.shown_view() != view_mode::items) {
            navigation.show_view(view_mode::items);
            return;
        }
        const search_t& shown = navigation.search();
        const search_t parent = shown.parent();
        if (is_empty_search(parent))
            return;
        std::string name = name_to_focus(shown);
        if (name.empty())
            (void)navigation.navigate(parent);
        else
            (void)navigation.navigate_focusing(parent, std::move(name));
    }
    bool enabled(const view_state& state) const override
    {
        const navigation_state& navigation = state.navigation();
        return navigation.shown_view() != view_mode::items || !is_empty_search(navigation.search().parent());
    }
};

}  // namespace

std::shared_ptr<command_i> make_browse_parent_command()
{
    return std::make_shared<browse_parent_command>();
}

}  // namespace te
