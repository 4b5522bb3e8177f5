/*
 * Builds the header of one group of items: its summary and icon, the clickable titles for the
 * property it is grouped by, and the icon that switches the view. add_key_titles() chooses the
 * titles by key and passes them to add_title(), which ties a text to the search that a click
 * starts. Apart from an album's year, the key titles come from the first item, so the items have
 * to be in place before the titles are made. Click handlers run later, through `view` and `modes`
 * or the group itself.
 */
#include "catalogue/item_break.h"

#include "catalogue/browse_actions.h"
#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "catalogue/group_key.h"
#include "catalogue/item_grouping.h"
#include "catalogue/search.h"
#include "catalogue/section_display_modes.h"
#include "foundation/text_format.h"
#include "metadata/property_set.h"

namespace te {

namespace {

// Element alignment of header texts.
constexpr std::int32_t header_alignment = 4;
constexpr std::int32_t title_font = 1;

// add_title() knows this title by its text alone, so a caller must pass exactly this word to get
// the tooltip about subfolders.
const char* const flatten_text = "flatten";
const char* const flatten_tooltip = "Show items recursively in subfolders.";

bool is_empty_search(const search_t& search)
{
    return search.selectors.empty() && !search.has_related() && search.terms.empty();
}

// The icon of the property the search is about: that of the key of its
// first property, presence, year, month or age term, else the Null key's.
std::int32_t search_icon(const search_t& search)
{
    for (const search_term& term : search.terms) {
        switch (term.kind) {
        case term_kind::property:
        case term_kind::presence:
        case term_kind::year:
        case term_kind::month:
        case term_kind::within_days:
            return term.value.key->icon;
        default:
            break;
        }
    }
    return prop::null->icon;
}

// The entry of `k` in `properties` when present and not empty.
const prop::key_val* entry_of(const prop::set& properties, const prop::key* k)
{
    // lower_bound() gives the first entry not before `k`, which may belong to another key, hence
    // the comparison.
    const auto found = properties.lower_bound(k);
    if (found == properties.end() || found->key != k || found->is_empty())
        return nullptr;
    return &*found;
}

// The title of a group by rating from its first item's properties `p`: the
// rating with a search of it, or, for unrated files, "Unrated" with a search
// of files without a rating (the search of an empty value would ask for
// files with one).
void add_rating_title(item_break& group, const prop::set& p)
{
    const prop::key_val* entry = entry_of(p, prop::rating);
    if (!entry) {
        char text[64];
        const char* unrated = prop::key_val(prop::rating).format(text, sizeof text, /*approximate=*/true, false);
        group.add_title(unrated, search_t().add_without(prop::rating), title_font, 0);
        return;
    }
    group.add_title(p.text(prop::rating, false), search_t().add_property(*entry), title_font, 0);
}

}  // namespace

// Both objects are held by address and must outlive the group and its click handlers.
item_break::item_break(browse_actions_i& actions, section_display_modes& display_modes)
    : view(&actions), modes(&display_modes)
{
}

item_break::~item_break() = default;

void item_break::summarise()
{
    // Starts from an empty summary, so a second call after `items` changed does not count anything
    // twice.
    summary = item_summary();
    for (const auto& item : items) {
        if (item->is_folder) {
            summary.folders += 1;
            summary.items += 1;
        } else {
            summary.add(std::static_pointer_cast<file_item>(item));
        }
    }
    // A single folder decides the icon; otherwise the largest count wins, with ties going to
    // photos, then audio: 2 photos and 2 videos give photos_group, 1 audio file and 1 video give
    // audio.
    if (summary.folders > 0)
        icon = item_icon::folder;
    else if (summary.photos == 0 && summary.videos == 0 && summary.audio == 0)
        icon = item_icon::file;
    else if (summary.photos >= summary.audio && summary.photos >= summary.videos)
        icon = item_icon::photos_group;
    else if (summary.audio >= summary.videos)
        icon = item_icon::audio;
    else
        icon = item_icon::video;
}

void item_break::add_title(std::string text, const search_t& search, std::int32_t font_kind, std::uint32_t flags)
{
    const bool flatten = text == flatten_text;
    if (font_kind == title_font)
        titles.push_back(text);
    header_element& element = elements.add_text(std::move(text), font_kind, header_alignment, flags, 0);
    // A title without a search stays plain text, with no click and no tooltip.
    if (is_empty_search(search))
        return;
    // Holds its own copy of the search and the address of the actions, not of the group, so this
    // handler does not depend on where the group lies.
    element.click = [actions = view, search] { actions->navigate(search); };
    if (flatten) {
        element.set_tooltip([query = search.text()](header_elements& tip) {
            tip.add_text(flatten_tooltip, 0, header_alignment, 0, 0);
            tip.add_text(query, 0, header_alignment, header_element_flags::new_line, 0);
        });
        return;
    }
    element.set_tooltip([icon = search_icon(search), query = search.text()](header_elements& tip) {
        tip.add_icon(icon, /*small=*/true, header_element_flags::keep_on_line);
        tip.add_text(query, 0, header_alignment, 0, 0);
        tip.add_text("Click to search", 0, header_alignment, header_element_flags::new_line, 0);
    });
}

void item_break::add_select_title(std::string text, std::int32_t font_kind, std::uint32_t flags)
{
    titles.push_back(text);
    header_element& element = elements.add_text(std::move(text), font_kind, header_alignment, flags, 0);
    // Reads `items` at the click, so it selects what the group holds by then. It captures the
    // group's address, so the group must not move or go away while the element can be clicked.
    element.click = [this] { view->select_items(items); };
    element.set_tooltip([](header_elements& tip) { tip.add_text("Select items", 0, header_alignment, 0, 0); });
}

void item_break::add_property_title(const prop::key* k, const prop::set& properties)
{
    const prop::key_val* entry = entry_of(properties, k);
    if (!entry)
        return;
    char text[64];
    const char* shown = entry->format(text, sizeof text, /*approximate=*/true, /*compact=*/false);
    // The text is approximate, but the search takes the entry itself and so does not depend on the
    // rounding shown.
    add_title(shown, search_t().add_property(*entry), title_font, 0);
}

void item_break::add_key_titles(const group_key& key, bool day_titles)
{
    if (items.empty() || items.front()->is_folder)
        return;
    const file_item& first = static_cast<const file_item&>(*items.front());
    const prop::set& p = first.properties;
    const auto value_search = [&](const prop::key* k) {
        const prop::key_val* entry = entry_of(p, k);
        return search_t().add_property(entry ? *entry : prop::key_val(k));
    };
    const auto unknown_or_text = [&](const prop::key* shown, const prop::key* missing) {
        if (p.is_null(shown))
            add_title("Unknown", search_t().add_without(missing), title_font, 0);
        else
            add_title(p.text(shown, false), value_search(shown), title_font, 0);
    };

    if (key.key == prop::size) {
        add_property_title(prop::size, p);
    } else if (key.key == prop::format) {
        // The title is the extension of the first file's name with its dot, ".JPG" for "a.JPG",
        // while the search goes by the Format value.
        const std::size_t dot = find_extension(first.name.c_str());
        // Files whose format was not read share a group that searches nothing.
        add_title(dot == std::string_view::npos ? "" : first.name.c_str() + dot,
                  p.is_null(prop::format) ? search_t() : value_search(prop::format), title_font, 0);
    } else if (key.key == prop::country) {
        // Any one of the three is enough for a location: a file with only a city gets the city
        // title alone.
        if (p.is_null(prop::country) && p.is_null(prop::state) && p.is_null(prop::city)) {
            add_title("No Location", search_t().add_without(prop::country), title_font, 0);
            return;
        }
        for (const prop::key* k : {prop::country, prop::state, prop::city})
            add_property_title(k, p);
    } else if (key.key == prop::city) {
        add_property_title(prop::city, p);
    } else if (key.key == prop::rating) {
        add_rating_title(*this, p);
    } else if (key.key == prop::created || key.key == prop::modified) {
        if (p.is_null(key.key)) {
            add_title("No Date", search_t().add_without(prop::created), title_font, 0);
        } else if (day_titles) {
            add_title(key.text ? key.text : "", value_search(key.key), title_font, 0);
        } else {
            // A date of 14 March 2021 gives month 3 and year 2021, so the click searches for the
            // whole month and not the day.
            const auto civil = p.get_date(key.key, date_t()).to_civil();
            const int month = civil ? civil->month : 1;
            const int year = civil ? civil->year : 0;
            add_title(str::format("%s %d", month_name(month), year), search_t().add_month(month).add_year(year),
                      title_font, 0);
        }
    } else if (key.key == prop::megapixels) {
        unknown_or_text(prop::megapixels, prop::megapixels);
    } else if (key.key == prop::camera_manufacturer) {
        unknown_or_text(prop::camera, prop::camera);
    } else if (key.key == prop::show) {
        add_property_title(prop::show, p);
        add_property_title(prop::season, p);
    } else if (key.key == prop::album || key.key == prop::album_artist || key.key == prop::artist) {
        // The album artist is preferred; Artist is used only where the first item has no album
        // artist.
        add_property_title(p.is_null(prop::album_artist) ? prop::artist : prop::album_artist, p);
        add_property_title(prop::album, p);
        // The year is asked of the whole item list, not just the first item; 0 stands for no year
        // and adds no title.
        if (const int year = max_year(items); year != 0)
            add_title(std::to_string(year), search_t().add_property(prop::key_val::of_int(prop::year, year)),
                      title_font, 0);
    }
}

void item_break::add_toggle_icon()
{
    header_element& element =
        elements.add_icon(item_icon::display_toggle, /*small=*/true, header_element_flags::right_aligned);
    element.set_tooltip([](header_elements& tip) {
        tip.add_text("Toggle between thumbnails and icons view.", 0, header_alignment, 0, 0);
    });
    // Every mode other than thumbnails turns into thumbnails. The mode is changed before it is
    // remembered under `key_text` and before a layout is requested, so that both steps come after
    // the new value is in place.
    element.click = [this] {
        display_mode = display_mode == display_thumbnails ? display_details : display_thumbnails;
        modes->remember(key_text, display_mode);
        view->request_layout();
    };
}

}  // namespace te
