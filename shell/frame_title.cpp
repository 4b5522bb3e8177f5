// shell/frame_title.cpp: the search box's title text and icon.
#include "shell/frame_title.h"

#include "catalogue/file_item.h"
#include "catalogue/search.h"
#include "views/view_host.h"

namespace te {

namespace {

constexpr int folders_icon = 21;
constexpr int search_icon = 57;
constexpr int key_icon_as_search = 67;  // a key drawn with this icon shows the search icon

bool names_key(term_kind kind)
{
    return kind == term_kind::property || kind == term_kind::presence || kind == term_kind::year ||
           kind == term_kind::month || kind == term_kind::within_days;
}

int search_title_icon(const search_t& search)
{
    if (!search.selectors.empty())
        return folders_icon;
    for (const search_term& term : search.terms) {
        if (!names_key(term.kind) || !term.value.key)
            continue;
        const int icon = term.value.key->icon;
        return icon == key_icon_as_search ? search_icon : icon;
    }
    return search_icon;
}

std::string shown_text(const file_item* shown)
{
    if (!shown)
        return "/";
    if (shown->origin == origin_cloud_listing)
        return shown->name.c_str();
    return shown->path().str();
}

int selection_icon(const std::vector<std::shared_ptr<file_item>>& files)
{
    for (const std::shared_ptr<file_item>& file : files) {
        switch (file->kind) {
        case file_kind::photo: return 44;
        case file_kind::video: return 74;
        case file_kind::audio: return 1;
        default: break;
        }
    }
    return 16;
}

}  // namespace

frame_title title_for(int mode, const search_t& search, const file_item* shown,
                      const std::vector<std::shared_ptr<file_item>>& files)
{
    switch (mode) {
    case view_mode::items: return {search.text(), search_title_icon(search)};
    case view_mode::media:
    case view_mode::edit: return {shown_text(shown), selection_icon(files)};
    case view_mode::about: return {"About", 86};
    case view_mode::settings: return {"Settings", 40};
    case view_mode::tests: return {"Testing", 8};
    default: return {search.text(), search_icon};
    }
}

}  // namespace te
