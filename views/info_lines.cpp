// views/info_lines.cpp: the shown item's lines in the media panel.
#include "views/info_lines.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "foundation/text.h"
#include "foundation/words.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "render/command_ids.h"
#include "views/media_control.h"
#include "views/media_control_parts.h"
#include "views/media_panel_host.h"
#include "views/view_host.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <utility>

namespace te {

namespace {

constexpr int icon_download = 96;
constexpr int icon_media_tools = 88;
constexpr int icon_full_screen = 22;
constexpr int icon_leave_full_screen = 23;
constexpr int icon_file = 16;
constexpr int icon_duplicates = 82;
constexpr int icon_flag = 19;
constexpr ui::colorref colour_red = 0x4032EE;
constexpr ui::colorref colour_green = 0x99EE32;
constexpr ui::colorref colour_accent = 0xEE9932;

// The set value of `k` (the first entry whose value is not empty); null
// when the item has none.
const prop::key_val* set_value(const prop::set& properties, const prop::key* k)
{
    for (const prop::key_val& entry : properties.entries_of(k))
        if (!entry.is_empty())
            return &entry;
    return nullptr;
}

bool is_set(const prop::set& properties, const prop::key* k)
{
    return set_value(properties, k) != nullptr;
}

int kind_icon(file_kind kind)
{
    switch (kind) {
    case file_kind::photo: return 44;
    case file_kind::video: return 74;
    case file_kind::audio: return 1;
    default: return icon_file;
    }
}

class line_builder {
public:
    line_builder(media_control& panel, const std::shared_ptr<file_item>& item)
        : m_host(panel.panel()), m_elements(panel.elements()), m_item(item),
          m_properties(item->properties)
    {
    }

    // A line of `text` that searches for `search` on a click; `flags` of
    // the layout (ui::new_line starts a line of its own).
    void search_line(const search_t& search, std::string text, int kind, int flags = 0)
    {
        ui::ui_element& e = m_elements.add_text(std::move(text), kind, 4, flags);
        media_panel_host_i& host = m_host;
        e.on_click = [&host, search] { host.navigate(search); };
        e.tooltip = [search](ui::ui_elements& out, pix::recti&) {
            const prop::key* k = prop::null;
            for (const search_term& term : search.terms)
                if (term.kind == term_kind::property) {
                    k = term.value.key;
                    break;
                }
            out.add_icon(k ? k->icon : prop::null->icon, /*small=*/true, 0);
            out.add_text(search.text(), 0, 4, 0);
            out.add_text("Click to search", 0, 4, ui::new_line);
        };
    }

    // The line of `k`'s value, when the item has one; `separator` follows
    // the text (a place's parts read "West End, London, England"), `flags`
    // as search_line's.
    void property_line(const prop::key* k, const char* separator = "", int flags = 0)
    {
        const prop::key_val* value = set_value(m_properties, k);
        if (!value)
            return;
        char text[64];
        const char* shown = value->format(text, sizeof text, /*approximate=*/false, /*compact=*/false);
        search_t search;
        search.add_property(*value);
        search_line(search, std::string(shown ? shown : "") + separator, 0, flags);
    }

    // The Format line, unless it only repeats a codec's name in other
    // letters ("MP3" and "mp3").
    void format_line()
    {
        const prop::key_val* format = set_value(m_properties, prop::format);
        if (!format || format->key->type != prop::value_type::text)
            return property_line(prop::format);
        for (const prop::key* codec : {prop::audio_codec, prop::video_codec}) {
            const prop::key_val* named = set_value(m_properties, codec);
            if (named && named->key->type == prop::value_type::text && named->value.text && format->value.text &&
                str::icmp(named->value.text, format->value.text) == 0)
                return;
        }
        property_line(prop::format);
    }

    // Album, Show, Artist (else AlbumArtist), Year and Genre beside the
    // music icon, each on a line of its own: run together, an album
    // "Tones" by "Test Band" read as one name, "Tones Test Band".
    void music_lines()
    {
        const prop::set& p = m_properties;
        if (!is_set(p, prop::album) && !is_set(p, prop::show) && !is_set(p, prop::artist) &&
            !is_set(p, prop::album_artist) && !is_set(p, prop::year) && !is_set(p, prop::genre))
            return;
        m_elements.add_icon(m_item->kind == file_kind::audio ? 15 : 21, /*small=*/true, ui::column_cell);
        for (const prop::key* k : {prop::album, prop::show, is_set(p, prop::artist) ? prop::artist : prop::album_artist,
                                   prop::year, prop::genre})
            property_line(k, "", ui::new_line);  // the first stays beside the icon
    }

    // City, State and Country, parted by commas.
    void place_lines()
    {
        const prop::key* const parts[] = {prop::city, prop::state, prop::country};
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            const bool more = std::any_of(std::begin(parts) + static_cast<std::ptrdiff_t>(i) + 1, std::end(parts),
                                          [&](const prop::key* k) { return set_value(m_properties, k) != nullptr; });
            property_line(parts[i], more ? "," : "");
        }
    }

    void command_tip(ui::ui_element& e, int id)
    {
        media_panel_host_i& host = m_host;
        e.tooltip = [&host, id](ui::ui_elements& out, pix::recti&) { host.command_tooltip(out, id); };
    }

    // The first lines: play, the title (the file name under it when they
    // differ), flag, duplicates, rating, the view's buttons, the kind icon.
    void header(int view);
    void properties();
    // The picture's size as seen (a photo shown turned, turned), a search
    // for its stored size.
    void dimensions_line();
    // The tags under their icon, each a search for it, quoted as tag
    // lists are when it holds a blank.
    void tag_lines();
    void audio_tracks();
    void description();

private:
    // The title, opening the cloud item's page (with its download button)
    // or editing a local file when clicked.
    void title_line(const std::string& title, bool cloud);
    void flag_button();
    // The duplicates button: its tooltip counts duplicates and sidecars.
    void duplicates_button();
    // The stars: a click sets the hovered rating, or removes it when every
    // selected file has it already.
    void rating_stars();
    // The media tools (media view only) and full screen buttons.
    void window_buttons(int view);

    media_panel_host_i& m_host;
    ui::ui_elements& m_elements;
    std::shared_ptr<file_item> m_item;
    const prop::set& m_properties;
};

void line_builder::header(int view)
{
    media_panel_host_i& host = m_host;
    ui::ui_element& play = m_elements.add(std::make_shared<play_control>(host), ui::keep_next);
    play.on_click = [&host] { host.toggle_play(); };
    command_tip(play, command_id::play);

    const char* title_value = m_properties.get_text(prop::title, nullptr);
    const std::string name = m_item->name.c_str();
    const bool has_title = title_value != nullptr && *title_value != '\0';
    const std::string title = has_title ? title_value : name;
    const bool cloud = m_item->origin != origin_local;
    title_line(title, cloud);
    flag_button();
    duplicates_button();
    if (!cloud)
        rating_stars();
    window_buttons(view);

    if (has_title && str::icmp(title.c_str(), name.c_str()) != 0) {
        m_elements.add_icon(icon_file, /*small=*/true, ui::column_cell);
        ui::ui_element& file_name = m_elements.add_text(name, 0, 4, 0);
        file_name.on_click = [&host, path = m_item->path()] { host.show_in_folder(path); };
    }
    m_elements.add_icon(kind_icon(m_item->kind), /*small=*/true, ui::column_cell);
}

void line_builder::title_line(const std::string& title, bool cloud)
{
    media_panel_host_i& host = m_host;
    ui::ui_element& line = m_elements.add_text(title, 1, 4, 0);
    if (cloud) {
        line.on_click = [&host] { host.run_command(command_id::open_cloud); };
        command_tip(line, command_id::open_cloud);
        ui::ui_element& download = m_elements.add_icon(icon_download, /*small=*/true, 0);
        download.on_click = [&host] { host.run_command(command_id::download); };
        command_tip(download, command_id::download);
    } else {
        line.on_click = [&host] { host.edit_shown_item(); };
        command_tip(line, command_id::edit);
    }
}

void line_builder::flag_button()
{
    media_panel_host_i& host = m_host;
    ui::ui_element& flag = m_elements.add(std::make_shared<flag_control>(host), ui::right_line);
    flag.on_click = [&host, item = m_item] { host.store_flag(*item, next_flag(item->flag)); };
    flag.tooltip = [](ui::ui_elements& out, pix::recti&) {
        out.add_icon(icon_flag, /*small=*/true, ui::keep_next);
        out.add_text("Toggle flag for action or deletion.", 0, 4, 0);
    };
}

void line_builder::duplicates_button()
{
    media_panel_host_i& host = m_host;
    ui::ui_element& duplicates = m_elements.add(std::make_shared<duplicate_control>(host), ui::right_line);
    duplicates.on_click = [&host, item = m_item] {
        search_t related;
        related.related_folder = item->folder;
        related.related_name = item->name;
        host.navigate(related);
    };
    duplicates.tooltip = [item = m_item](ui::ui_elements& out, pix::recti&) {
        out.add_icon(icon_duplicates, /*small=*/true, ui::keep_next);
        out.add_text("Show duplicate or related items.", 0, 4, 0);
        char text[64];
        if (item->duplicates > 0) {
            std::snprintf(text, sizeof text, "%d duplicate items", item->duplicates);
            out.add_text(text, 0, 4, 0, colour_red);
        }
        if (const int s = item->sidecar_count(); s > 0) {
            std::snprintf(text, sizeof text, "%d sidecar items", s);
            out.add_text(text, 0, 4, 0, colour_green);
        }
        out.add_text("Click to view.", 0, 4, 0);
        out.add_text("Ctrl+Shift+R", 0, 4, 0x208, colour_accent);
    };
}

void line_builder::rating_stars()
{
    media_panel_host_i& host = m_host;
    auto stars = std::make_shared<rating_control>(host);
    ui::ui_element& rating = m_elements.add(stars, ui::right_line);
    rating.on_click = [&host, stars] {
        const int h = stars->hovered();
        bool all_rated_h = true;
        for (const auto& file : host.selected_items().files)
            all_rated_h = all_rated_h && file->properties.get_int(prop::rating, 0) == h;
        host.rate_selection(h > 0 && !all_rated_h ? h : 0);
    };
    rating.tooltip = [&host, stars](ui::ui_elements& out, pix::recti& anchor) {
        const int r = host.selected_rating();
        const int h = stars->hovered();
        out.add_icon(67, /*small=*/true, ui::keep_next);
        char text[64];
        if (r == h && r > 0) {
            std::snprintf(text, sizeof text, "Click %d to remove rating", r);
            out.add_text(text, 0, 4, 0);
        } else {
            std::snprintf(text, sizeof text, "Click to set item %d stars", h);
            out.add_text(text, 0, 4, 0);
            if (r > 0) {
                std::snprintf(text, sizeof text, "Click %d to remove rating", r);
                out.add_text(text, 0, 4, ui::new_line);
            }
        }
        anchor = {anchor.left + 16 * r, anchor.top, anchor.left + 16 * r + 16, anchor.bottom};
        out.add_text("Number keys 0-5", 0, 4, 0x208, colour_accent);
    };
}

void line_builder::window_buttons(int view)
{
    media_panel_host_i& host = m_host;
    if (view == view_mode::media) {
        ui::ui_element& tools = m_elements.add_icon(icon_media_tools, /*small=*/false, ui::right_line);
        tools.on_click = [&host] { host.toggle_media_tools(); };
        command_tip(tools, command_id::show_media_tools);
    }
    ui::ui_element& full = m_elements.add_icon(host.full_screen() ? icon_leave_full_screen : icon_full_screen,
                                               /*small=*/false, ui::right_line | ui::break_after);
    full.on_click = [&host] { host.toggle_full_screen(); };
    command_tip(full, command_id::full_screen);
}

void line_builder::audio_tracks()
{
    const std::vector<av_stream_entry>& tracks = m_host.media_info().audio_streams;
    if (tracks.size() < 2)
        return;
    media_panel_host_i& host = m_host;
    for (const av_stream_entry& track : tracks) {
        std::string text = track.title;
        if (text.empty()) {
            char numbered[64];
            std::snprintf(numbered, sizeof numbered, "Audio %d", track.index);
            text = numbered;
        }
        ui::ui_element& e = m_elements.add_text(text, 0, 4, 0);
        e.on_click = [&host, id = track.index] { host.choose_audio_track(id); };
        e.tooltip = [text](ui::ui_elements& out, pix::recti&) {
            out.add_text("Select audio track " + text, 0, 4, 0);
        };
    }
}

void line_builder::properties()
{
    const prop::set& p = m_properties;
    dimensions_line();
    for (const prop::key* k : {prop::video_codec, prop::sample_rate, prop::audio_format, prop::audio_codec})
        property_line(k);
    audio_tracks();
    format_line();
    for (const prop::key* k : {prop::bitrate, prop::created, prop::size})
        property_line(k);

    if (is_set(p, prop::exposure) || is_set(p, prop::camera) || is_set(p, prop::f_number) ||
        is_set(p, prop::aperture) || is_set(p, prop::iso) || is_set(p, prop::focal_length) || is_set(p, prop::lens))
        m_elements.add_icon(prop::icon::camera, /*small=*/true, ui::column_cell);
    property_line(prop::camera);
    property_line(prop::lens);
    property_line(prop::exposure);
    property_line(is_set(p, prop::f_number) ? prop::f_number : prop::aperture);
    property_line(prop::iso);
    property_line(prop::focal_length);

    music_lines();

    if (is_set(p, prop::city) || is_set(p, prop::state) || is_set(p, prop::country)) {
        ui::ui_element& place = m_elements.add_icon(prop::icon::globe, /*small=*/true, ui::column_cell);
        if (m_host.selection_has_location()) {
            media_panel_host_i& host = m_host;
            place.on_click = [&host] { host.run_command(command_id::open_map); };
            command_tip(place, command_id::open_map);
        }
    }
    place_lines();
    tag_lines();
}

void line_builder::dimensions_line()
{
    const prop::set& p = m_properties;
    if (const prop::key_val* size = set_value(p, prop::dimensions)) {
        char text[64];
        auto [width, height] = prop::picture_size(p);
        // A photo shown turned by its orientation is as wide as seen; the
        // search stays on the stored value.
        const std::int32_t orientation = p.get_int(prop::orientation, 1);
        if (m_item->kind == file_kind::photo && m_host.show_rotated() && orientation >= 5 && orientation <= 8)
            std::swap(width, height);
        std::snprintf(text, sizeof text, "%lldx%lld", static_cast<long long>(width), static_cast<long long>(height));
        search_t search;
        search.add_property(*size);
        search_line(search, text, 0);
    }
}

void line_builder::tag_lines()
{
    const prop::set& p = m_properties;
    const std::span<const prop::key_val> tags = p.entries_of(prop::tag);
    bool any_tag = false;
    for (const prop::key_val& tag : tags)
        any_tag = any_tag || !tag.is_empty();
    if (!any_tag)
        return;
    m_elements.add_icon(prop::icon::tag, /*small=*/true, ui::column_cell);
    for (const prop::key_val& tag : tags) {
        if (tag.is_empty())
            continue;
        search_t search;
        search.add_property(tag);
        // As tag lists are written: a tag of several words in quotes, so
        // that "Greek islands" and holiday read as two tags.
        search_line(search, str::quote_if_needed(str::text_range(tag.value.text)), 0);
    }
}

}  // namespace

std::string description_text(const prop::set& properties, const std::string& title)
{
    const char* description = properties.get_text(prop::description, nullptr);
    const char* comment = properties.get_text(prop::comment, nullptr);
    const char* synopsis = properties.get_text(prop::synopsis, nullptr);
    auto present = [](const char* text) { return text != nullptr && *text != '\0'; };
    std::string out;
    auto append = [&out](const char* text) {
        if (!out.empty())
            out += '\n';
        out += text;
    };
    const bool description_shown = present(description) && title != description;
    if (description_shown)
        append(description);
    if (present(comment) && title != comment && !(present(description) && std::strcmp(comment, description) == 0))
        append(comment);
    if (present(synopsis))
        append(synopsis);
    return out;
}

void build_info_lines(media_control& panel, const std::shared_ptr<file_item>& item, int view)
{
    panel.elements().entries.clear();
    line_builder lines(panel, item);
    lines.header(view);
    lines.properties();
    const char* title = item->properties.get_text(prop::title, nullptr);
    panel.set_description(
        description_text(item->properties, title && *title ? std::string(title) : std::string(item->name.c_str())));
}

}  // namespace te
