// shell/display_update.cpp: building the media display for the selection
// and handing the shown video or audio item to the player.
#include "shell/media_playback.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "foundation/app_context.h"
#include "foundation/error_log.h"
#include "media/av_player.h"
#include "metadata/file_type.h"
#include "metadata/property_key.h"
#include "platform/file_system.h"
#include "shell/cloud_listing.h"
#include "shell/media_display.h"
#include "shell/media_queues.h"
#include "shell/navigation_state.h"
#include "shell/preview_decoder.h"
#include "shell/selection_state.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_fades.h"
#include "views/placeholders.h"
#include "views/view_host.h"

#include <string>
#include <unordered_map>

namespace te {

namespace {

// A montage shows fewer than this many files.
constexpr std::size_t montage_limit = 64;
// The placeholder kind of a selection of several kinds.
constexpr int mixed_kind = 101;

// Usage bits of the "Features" word.
constexpr std::uint64_t used_photo = 0x1;
constexpr std::uint64_t used_video = 0x2;
constexpr std::uint64_t used_audio = 0x8;
constexpr std::uint64_t used_raw = 0x20;

using element_ptr = std::shared_ptr<texture_state>;
using element_table = std::unordered_map<std::string, element_ptr>;

// Decides in update_display whether the shown item is opened in the player or the player is
// closed.
bool is_playable(file_kind kind)
{
    return kind == file_kind::video || kind == file_kind::audio;
}

// The elements of `display` that show an item, by the item's path.
element_table table_of(const std::vector<element_ptr>& display)
{
    // Elements without an item, such as a visualisation or a placeholder, are left out, so they
    // cannot be found again by path. If two elements share a path, emplace keeps the first.
    element_table table;
    for (const element_ptr& element : display)
        if (element->item)
            table.emplace(element->item->path().str(), element);
    return table;
}

// The element showing `item`: the one shown already, else a new one.
element_ptr element_for(const std::shared_ptr<file_item>& item, const element_table& table, bool animate)
{
    // Reusing the element keeps its pointer the same, which is what lets same_elements report an
    // unchanged display. The match is by path, not by item object.
    const auto found = table.find(item->path().str());
    return found != table.end() ? found->second : texture_state::make_for_item(item, animate);
}

// True when every selected file may take part in a montage.
bool fits_montage(const item_set& selected)
{
    // Folders rule a montage out, so n is in effect the number of files: 63 can pass, 64 cannot.
    // One file of another kind or without a complete thumbnail fails the whole selection.
    const std::size_t n = selected.folders.size() + selected.files.size();
    if (!selected.folders.empty() || selected.files.empty() || n >= montage_limit)
        return false;
    for (const auto& file : selected.files)
        if (!is_media_kind(file->kind) || !file->thumbnail.is_complete())
            return false;
    return true;
}

// The placeholder kind of a selection: the first file's kind, mixed as soon
// as another kind follows; 0 for folders only.
int placeholder_kind(const item_set& selected)
{
    if (selected.files.empty())
        return 0;
    // Folders selected beside files do not count: a folder and two photos give the photo kind,
    // while a photo and a video give 101.
    const file_kind first = selected.files.front()->kind;
    for (const auto& file : selected.files)
        if (file->kind != first)
            return mixed_kind;
    return static_cast<int>(first);
}

bool same_elements(const std::vector<element_ptr>& a, const std::vector<element_ptr>& b)
{
    // Compares identity and order, not content: the same elements in another order count as a
    // change.
    return a == b;  // shared pointers compare as objects
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// m_cloud must be declared before m_services, which dereferences it.
media_playback::media_playback(parts with)
    : m_context(with.context), m_options(with.options), m_shell(with.shell), m_async(with.async),
      m_queues(with.queues), m_index(with.index), m_media(with.media), m_selection(with.selection),
      m_navigation(with.navigation), m_fades(with.fades), m_window(with.window),
      m_cloud(std::make_unique<cloud_thumbnails>(with.options)),
      m_services{with.async, with.context.events, with.context.animate, *m_cloud}, m_default_wait(with.context.events.exit, release_bound_ms)
{
}

// Builds the list of elements the selection calls for, compares it with the display on show, and
// only then changes m_media and the player. One file gets its own element, a fitting group a
// montage, any other selection a single placeholder, and no selection an empty list.
void media_playback::update_display()
{
    const element_table table = table_of(m_media.elements());
    const bool animate = m_context.animate.load(std::memory_order_relaxed);
    const item_set& selected = m_selection.selected();
    const std::size_t n = selected.folders.size() + selected.files.size();
    std::vector<element_ptr> next;
    std::shared_ptr<file_item> shown;
    if (n == 1 && selected.folders.empty()) {
        shown = selected.files.front();
        next.push_back(element_for(shown, table, animate));
        if (shown->kind == file_kind::audio)
            next.push_back(texture_state::make_visualisation(animate));
    } else if (fits_montage(selected)) {
        for (const auto& file : selected.files)
            next.push_back(element_for(file, table, animate));
    } else if (n >= 1) {
        next.push_back(texture_state::make_for_picture(load_placeholder_png(placeholder_kind(selected)), animate));
    }
    // An audio item keeps its visualisation: the same display does not
    // reopen the file in the player (invariant 2).
    if (shown && shown == m_media.shown_item() && shown->kind == file_kind::audio && next.size() == 2 &&
        m_media.elements().size() == 2 && m_media.elements()[0] == next[0])
        next[1] = m_media.elements()[1];

    // Done before the list reaches m_media, so that a listed file's element, new or reused, never
    // goes on show with its full picture enabled.
    keep_crash_listed_closed(next);
    const bool elements_changed = !same_elements(next, m_media.elements());
    // Both comparisons are made before hand_over, which replaces the shown item; afterwards the
    // change could no longer be seen.
    const bool shown_changed = shown != m_media.shown_item();
    if (shown_changed)
        hand_over(shown, next);
    // Comes after hand_over, which still needs the old first element in m_media to fade from.
    if (elements_changed)
        m_media.set_elements(next);
    if (shown_changed || elements_changed) {
        const bool playable = shown && !next.empty() && is_playable(shown->kind);
        // A listed file is turned away here, before anything is queued for the player.
        if (playable && crash_listed(*shown)) {
            skip_unplayable(shown, crash_listed_text);
        } else if (playable) {
            // In the edit, about and settings views the file is still opened, but with play false.
            const int view = m_navigation.shown_view();
            const bool play = m_media.play_requested() && view != view_mode::edit && view != view_mode::about &&
                              view != view_mode::settings;
            post_open(next.front(), shown, play);
        } else if (m_media.clock().state != av_clock::state_closed &&
                   m_media.clock().state != av_clock::state_paused_other) {
            m_queues.queue_player([](av_player& player) { player.close(); });
        }
        if (shown)
            set_usage_bits(*shown);
        m_fades.zoom().release_texture();
    }
    // Reached on each update, also when both flags are false.
    m_shell.display_changed(shown_changed, elements_changed);
    m_context.events.layout.set();
}

// Only local items are looked up, so an item of another origin is never held back, even if its
// path is equal to a listed one.
bool media_playback::crash_listed(const file_item& item) const
{
    return item.origin == origin_local && m_context.crash_files.contains(item.path());
}

void media_playback::keep_crash_listed_closed(const std::vector<element_ptr>& next) const
{
    // Only clears the flag and never sets it, so an element once cleared here is not enabled again
    // by this method.
    for (const element_ptr& element : next)
        if (element->item && crash_listed(*element->item))
            element->full_picture = false;  // shown by its thumbnail alone
}

// Moves m_media from the old item to the new one; update_display calls it only when the shown item
// changes. The old state must be read first: the clock's state and the old item are used before
// clear_playback and set_shown_item replace them.
void media_playback::hand_over(const std::shared_ptr<file_item>& shown, const std::vector<element_ptr>& next)
{
    const std::shared_ptr<file_item>& old = m_media.shown_item();
    // A fade needs a picture on both sides; the first display after an empty one, or a cleared
    // selection, has none.
    if (old && shown && !next.empty() && !m_media.elements().empty())
        next.front()->fade_from(*m_media.elements().front());
    const int state = m_media.clock().state;
    if (state == av_clock::state_playing || state == av_clock::state_paused)
        remember_media_position(old);
    m_media.clear_playback();
    m_preview_frame = {};
    m_fades.zoom().release_texture();
    close_preview_decoder();
    m_media.set_shown_item(shown);
    if (shown && crash_listed(*shown)) {
        av_media_info refused;  // the panel says why in place of a description
        refused.error = crash_listed_text;
        m_media.set_info(refused);
    }
}

// Opens the item in three steps: a task on the player's queue, the player's answer, and a task
// back on the user-interface queue. The closures share ownership of item and element, so both live
// until the answer is handled even if the selection has moved on. They hold this object by plain
// pointer, so it must outlive them.
void media_playback::post_open(const element_ptr& element, const std::shared_ptr<file_item>& item, bool play)
{
    // The player's thread reads the item's path and position through the
    // shared pointer; the snapshot comes back to this thread.
    m_queues.queue_player([this, element, item, play](av_player& player) {
        // Read when the task runs, not when it is posted; an item without a stored position starts
        // at 0.
        const int start = item->properties.get_int(prop::media_position, 0);
        const av_player::command open = av_player::open_command(
            item->path(), start, play, [this, element, item](bool opened, const av_media_info& info) {
                m_async.queue_ui([this, element, item, opened, info] {
                    if (m_media.shown_item() != item)
                        return;  // another item is shown by now (invariant 3)
                    m_media.set_info(info);
                    // The info is stored before this test, so m_media holds the error text also
                    // when the open failed.
                    if (!opened) {
                        skip_unplayable(item, info.error);
                        return;
                    }
                    m_shell.display_changed(false, false);
                    m_shell.media_state_changed();
                    m_context.events.layout.set();
                });
            });
        open(player);
    });
}

// Handles both a file on the crash list and one the player could not open. Outside a slideshow the
// item stays selected; in one, the selection moves on by one item, or the slideshow ends.
void media_playback::skip_unplayable(const std::shared_ptr<file_item>& item, const std::string& reason)
{
    log_line("Cannot play " + file_for_log(item->path().str()) + ": " + reason);
    m_shell.display_changed(false, false);
    m_shell.media_state_changed();
    m_context.events.layout.set();
    if (!m_media.slideshow())
        return;
    const auto next = m_options.auto_play.load() == 1
                          ? m_selection.next_item(m_selection.focus().get(), /*forward=*/true)
                          : nullptr;
    // With auto_play other than 1 there is no next item. A next item equal to this one would only
    // select the same unplayable file again, so the slideshow stops in both cases.
    if (!next || next == item) {
        m_media.stop_slideshow();
        return;
    }
    m_media.restart_slideshow_ticks();
    m_selection.select(next, /*toggle=*/false, /*extend=*/false);
}

void media_playback::set_usage_bits(const file_item& shown)
{
    // The raw test goes by file name and adds to the kind's bit: a raw photo gives 0x20 | 0x1 =
    // 0x21.
    std::uint64_t bits = 0;
    if (file_type::find(shown.name.c_str()).is_raw())
        bits |= used_raw;
    switch (shown.kind) {
    case file_kind::photo: bits |= used_photo; break;
    case file_kind::video: bits |= used_video; break;
    case file_kind::audio: bits |= used_audio; break;
    default: break;
    }
    // Bits gather and are not cleared here: 0x1 followed by a video becomes 0x3. The atomic OR
    // loses no bit set by another thread meanwhile.
    m_options.features.fetch_or(bits);
}

// Asks each element, also one without an item; unlike reload_rewritten_pictures it makes no check
// first.
void media_playback::refresh_pictures()
{
    for (const element_ptr& element : m_media.elements())
        element->request_full_picture(m_services);
}

void media_playback::reload_rewritten_pictures()
{
    for (const element_ptr& element : m_media.elements()) {
        // Elements limited to their thumbnail, such as those of crash-listed files, are passed
        // over, so this does not bring their full picture back.
        if (!element->item || !element->full_picture)
            continue;
        const auto facts = platform::file_attributes_ex(element->item->path().str());
        // Any difference counts, so a file replaced by an older copy is reloaded too. When the
        // attributes cannot be read, the picture on show is kept.
        if (facts && static_cast<std::uint64_t>(facts->modified) != element->item->modified)
            element->reload_full_picture(m_services);
    }
}

}  // namespace te
