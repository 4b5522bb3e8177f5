// shell/location_steps.cpp: the next and previous locations.
#include "shell/location_steps.h"

#include "catalogue/drawable_item.h"
#include "catalogue/search.h"
#include "foundation/item_selector.h"
#include "shell/view_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace te {

namespace {

// Works out where a step forward or back leads, and either goes there or names the place.
// next_previous and location_text follow the same branches: the media view first, then whatever
// kind_of reads from the search. Both rely on sibling_folder for folders, so a change to one
// branch needs its twin changed too. icmp_less falls back to byte order, which gives names
// differing only in case a fixed place.
bool icmp_less(const folder_path& a, const folder_path& b)
{
    const int order = str::icmp(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : std::strcmp(a.c_str(), b.c_str()) < 0;
}

// What the commands do from `search` outside the media view.
enum class step_kind { none, period, page, sibling };

// The order of the tests decides: folders win over a date, so a search with both steps to a
// sibling folder. Without either, a related item or a term leaves nowhere to step, and only a
// search bare of all four switches pages.
step_kind kind_of(const search_t& search)
{
    if (!search.selectors.empty())
        return search.selectors.front().folder.exists() ? step_kind::sibling : step_kind::none;
    if (search.has_date())
        return step_kind::period;
    if (!search.has_related() && search.terms.empty())
        return step_kind::page;
    return step_kind::none;
}

// The search with its folders replaced by the sibling of its first one.
search_t sibling_search(const search_t& search, bool next, bool show_hidden)
{
    // Only the selectors are replaced, by a single one; the other parts of the search, such as a
    // date, are carried over.
    search_t stepped = search;
    stepped.selectors = {item_selector{sibling_folder(search.selectors.front().folder, next, show_hidden)}};
    return stepped;
}

}  // namespace

// With sub-folders Art, bird and Cats, next of Art gives bird, while next of Cats and previous of
// Art both give the parent. The folder itself can be absent from the list, for instance when it is
// hidden and show_hidden is false.
folder_path sibling_folder(folder_path folder, bool next, bool show_hidden)
{
    const folder_path parent = folder.parent();
    std::vector<folder_path> siblings;
    for (const listed_folder& found : item_selector{parent}.list_folders(show_hidden))
        siblings.push_back(found.folder);
    std::sort(siblings.begin(), siblings.end(), icmp_less);
    const auto at = std::find(siblings.begin(), siblings.end(), folder);
    // The end test has to come first, since at + 1 may not be formed from the end iterator.
    if (next)
        return at == siblings.end() || at + 1 == siblings.end() ? parent : *(at + 1);
    if (at == siblings.end())
        return siblings.empty() ? parent : siblings.back();
    return at == siblings.begin() ? parent : *(at - 1);
}

void next_previous(view_state& state, bool next, bool show_hidden)
{
    navigation_state& navigation = state.navigation();
    if (navigation.shown_view() == view_mode::media) {
        state.media().stop_slideshow();
        if (next)
            state.selection().select_next();
        else
            state.selection().select_previous();
        return;
    }
    const search_t& search = navigation.search();
    switch (kind_of(search)) {
    case step_kind::period: {
        search_t stepped = search;
        (void)navigation.navigate(stepped.next_period(next));
        return;
    }
    case step_kind::page:
        // Any shown view other than items leads to items, not just the about page.
        navigation.show_view(navigation.shown_view() == view_mode::items ? view_mode::about : view_mode::items);
        return;
    case step_kind::sibling: (void)navigation.navigate(sibling_search(search, next, show_hidden)); return;
    case step_kind::none: return;
    }
}

std::string location_text(const view_state& state, bool next, bool show_hidden)
{
    const navigation_state& navigation = state.navigation();
    if (navigation.shown_view() == view_mode::media) {
        const selection_state& listing = state.selection();
        // Looks up the neighbour of the focused item without moving the selection; with no
        // neighbour the text is empty.
        const auto item = listing.next_item(listing.focus().get(), next);
        return item ? item->name.c_str() : "";
    }
    const search_t& search = navigation.search();
    switch (kind_of(search)) {
    case step_kind::period: {
        // Stepping a copy leaves the shown search as it is when only the text is wanted.
        search_t stepped = search;
        return stepped.next_period(next).text();
    }
    case step_kind::page: return navigation.shown_view() == view_mode::items ? "About" : "Items";
    case step_kind::sibling: return sibling_folder(search.selectors.front().folder, next, show_hidden).str();
    case step_kind::none: return {};
    }
    return {};
}

}  // namespace te
