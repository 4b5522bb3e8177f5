// shell/frame_content_hooks.cpp: what the main window asks of its content,
// and the window's chrome brought up to date.
#include "shell/frame_content_hooks.h"

#include "catalogue/file_item.h"
#include "foundation/date.h"
#include "foundation/error_log.h"
#include "foundation/file_path.h"
#include "platform/registry.h"
#include "platform/user_folders.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/diagnostics_text.h"
#include "shell/frame_context.h"
#include "shell/frame_title.h"
#include "shell/frame_toolbars.h"
#include "shell/search_auto_complete.h"
#include "shell/settings_values.h"
#include "shell/start_argument.h"
#include "shell/window_commands.h"
#include "ui/window_pos.h"
#include "views/media_control.h"
#include "views/media_control_parts.h"
#include "views/media_view.h"
#include "views/page_view.h"
#include "views/view_tooltip.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace te {

namespace {

// A summary of `item`'s properties that changes when they are read again.
std::uint64_t properties_signature(const file_item& item)
{
    // Seeded with the count and multiplied before each addition, so the order of the entries
    // matters as well as their values. The key's code is shifted above the value: code 2 with
    // value 5 adds 0x200000005. The unsigned arithmetic simply wraps, and the result is good only
    // for comparing, as timer_tick does.
    std::uint64_t sum = item.properties.size();
    for (const prop::key_val& entry : item.properties)
        sum = sum * 1099511628211ULL + (static_cast<std::uint64_t>(entry.key->code) << 32 | entry.value.u);
    return sum;
}

constexpr char sort_order_name[] = "SortOrder";
constexpr char vanished_text[] = "A shown folder is gone: ";
constexpr char missing_start_text[] =
    "The start path is neither a folder nor a file; the last search (or Pictures) opens instead: ";

// The display's refresh rate in hertz; 0 when unknown.
int display_hz()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Rounded, not cut off, so that 59.94 Hz gives 60 and not 59.
    return screen ? static_cast<int>(std::lround(screen->refreshRate())) : 0;
}

// A search of the one folder `folder`, its files and folders, not recursive.
search_t folder_search(const std::string& folder)
{
    search_t search;
    search.selectors.push_back(item_selector{folder_path(folder)});
    return search;
}

bool names_something(const search_t& search)
{
    // One selector, a related folder or a term is enough. Callers use this to avoid opening,
    // reopening or saving a search that would name nothing.
    return !search.selectors.empty() || !search.related_folder.is_empty() || !search.terms.empty();
}

}  // namespace

// ---- frame_hooks.

void frame_content_hooks::open_start_location(const std::string& argument, const start_settings& start)
{
    // Only a first run takes the folders from the start settings, and they are added before
    // anything is opened.
    if (start.first_run)
        for (const folder_path& folder : start.recent_folders)
            m_parts.state.recents().recent_folders.add(folder);
    // With nothing opened no items will come: indexing need not wait.
    if (!open_start_place(argument, start))
        m_parts.context.events.first_items.set();
    // The online accounts are listed with the window's creation.
    m_parts.reactions.refresh_cloud_accounts();
    // The about page greets a first start.
    if (start.first_run)
        m_parts.state.navigation().show_view(te::view_mode::about);
}

// Tries the argument, the saved address, Pictures and the home folder in that order, and stops at
// the first that opens. False means that all of them failed, and open_start_location then sets the
// first_items event itself.
bool frame_content_hooks::open_start_place(const std::string& argument, const start_settings& start)
{
    if (open_argument(argument))
        return true;
    // A bad argument is logged and told to the user, but the start goes on with the next choice.
    // An empty one is the ordinary start and is passed over in silence.
    if (!argument.empty()) {
        log_line(std::string(missing_start_text) + file_for_log(argument));
        tell_missing(argument);
    }
    navigation_state& navigation = m_parts.state.navigation();
    if (!start.address.empty()) {
        const search_t saved = search_t::parse(start.address);
        // A saved address that parses to an empty search, or whose navigation fails, falls through
        // to the folders below.
        if (names_something(saved) && navigation.navigate(saved))
            return true;
    }
    // Pictures, else the home folder: a first start always shows a folder.
    for (const std::string& folder : {platform::user_folder_path(platform::user_folder::pictures),
                                      platform::home_folder()})
        if (navigation.navigate(folder_search(folder)))
            return true;
    return false;
}

void frame_content_hooks::tell_missing(const std::string& argument)
{
    // The notice may be unset; the message is then dropped.
    if (m_parts.notice)
        m_parts.notice(missing_path_message(argument));
}

bool frame_content_hooks::open_argument(const std::string& argument)
{
    // For a file the result holds its folder and the file to focus, and open_path gets the file;
    // for a folder only the folder is set, and it is searched without recursion. An empty folder
    // means that the argument names nothing, and the browsing state is left as it was.
    const start_location where = locate_start(argument);
    if (where.folder.empty())
        return false;
    navigation_state& navigation = m_parts.state.navigation();
    return where.focus_file.empty() ? navigation.navigate(folder_search(where.folder))
                                    : navigation.open_path(file_path(where.focus_file));
}

// The frame is laid out before the view is resized, because the view's rectangle is read from the
// frame's placement. The views' groups come next and the repaint is asked for last. Without a
// frame only the groups are laid out and the repaint requested.
void frame_content_hooks::update_layout()
{
    update_toolbar_texts();
    app_frame* frame = m_parts.frame;
    if (frame)
        frame->update_layout();
    frame_views& views = m_parts.views;
    // The shown view takes the render window's new size: a window resized
    // or made full screen after the view was activated.
    if (view_base* view = views.active_view(); view && frame) {
        ui::window_pos moves(0, 0);
        view->on_resize({}, moves, frame->placed().render.rect);
        moves.apply();
    }
    // The groups too: a group switched between thumbnails and detail rows,
    // new picture sizes, a new video size.
    if (views.items_shown())
        views.items().layout(ui::measure_context{});
    if (views.viewer_shown())
        views.viewer().layout(ui::measure_context{});
    m_parts.state.request_repaint();
}

void frame_content_hooks::reopen()
{
    // At a start where nothing could be opened the search is empty, and there is nothing to run
    // again.
    if (names_something(m_parts.state.navigation().search()))
        m_parts.state.navigation().reopen();
}

void frame_content_hooks::summaries_changed()
{
    // The summaries are recomputed before the repaint is requested, so that what is drawn next can
    // use the new counts.
    m_parts.state.selection().refresh_summaries();
    m_parts.state.request_repaint();
}

void frame_content_hooks::refresh_navigation()
{
    m_parts.navigation.refresh();
}

// Gathers the whole state of the buttons afresh on each call, so it can be called after any change
// without saying what changed. frame_chrome::update_toolbar takes the same steps with its own
// remembered play state.
void frame_content_hooks::update_toolbar()
{
    if (!m_parts.frame)
        return;
    view_state& state = m_parts.state;
    const media_display& media = state.media();
    const item_summary& display = state.selection().summary();
    const item_set& selected = state.selection().selected();
    toolbar_inputs in;
    in.playing = shows_pause(media.slideshow(), media.is_open(), media.plays());
    // Remembered as the state on show; follow_player_state compares against it and calls back here
    // only when it differs.
    m_toolbar_playing = in.playing;
    in.full_screen = state.window().full_screen();
    in.volume = m_parts.values.volume.load();
    in.auto_play = m_parts.values.auto_play.load();
    in.media_open = media.is_open();
    in.display_has_media = display.photos + display.videos + display.audio > 0;
    in.can_edit = state.can_edit_selection();
    // Folders count as a selection too: one selected folder and no files gives false.
    in.selection_empty = selected.folders.empty() && selected.files.empty();
    window_commands_i* commands = m_parts.commands;
    // With no commands set each button reads as disabled and unchecked. The lambda copies the
    // pointer, not this, and is used only within the call below.
    const auto enabled = [commands](int id) { return commands && commands->enabled(id); };
    const auto checked = [commands](int id) { return commands && commands->checked(id); };
    // The inner call is the free function that turns the inputs into button states; the outer one
    // is the frame's method that applies them.
    m_parts.frame->refresh_toolbars(refresh_toolbars(in), enabled, checked);
}

void frame_content_hooks::follow_player_state()
{
    // Comes before the comparison below, so the screen saver follows the player even when the play
    // button already shows the right state.
    apply_screen_saver();  // asks the session only when the answer changes
    const media_display& media = m_parts.state.media();
    if (shows_pause(media.slideshow(), media.is_open(), media.plays()) != m_toolbar_playing)
        update_toolbar();
}

void frame_content_hooks::close_media()
{
    m_parts.state.playback().close_media();
}

bool frame_content_hooks::keep_open_for_unsaved_changes()
{
    return m_parts.views.keep_open_for_unsaved_changes();
}

bool frame_content_hooks::address(std::string& out) const
{
    const search_t& shown = m_parts.state.navigation().search();
    // On false, out is left untouched, so the caller must look at the result before using it.
    if (!names_something(shown))
        return false;
    out = shown.text();
    return true;
}

// The grid's sort order is kept from one run to the next with the recent
// lists: a person who sorts by date finds the grid so sorted again.
void frame_content_hooks::load_recents(const platform::registry& store)
{
    m_parts.state.recents().load(store);
    std::uint32_t order = 0;
    // The stored number is checked against the last accepted order before the cast, since an enum
    // made from a larger one would match no known order. A missing or too large value leaves the
    // current order in place. The current search goes along because set_order takes both.
    if (store.read_dword(nullptr, sort_order_name, order) && order <= static_cast<std::uint32_t>(sort_order::pixels))
        m_parts.state.selection().set_order(static_cast<sort_order>(order), m_parts.state.navigation().search());
}

void frame_content_hooks::save_recents(platform::registry& store) const
{
    // The order is stored as its number under the name that load_recents reads. Renumbering
    // sort_order would therefore change the meaning of values already saved, and an order placed
    // after pixels would be refused on loading until the check there is widened.
    m_parts.state.recents().save(store);
    (void)store.write_int(nullptr, sort_order_name, static_cast<std::int32_t>(m_parts.state.selection().order()));
}

std::shared_ptr<search_auto_complete> frame_content_hooks::search_suggestions()
{
    return m_parts.suggestions;
}

int frame_content_hooks::view_mode() const
{
    return m_parts.state.navigation().shown_view();
}

bool frame_content_hooks::full_screen() const
{
    return m_parts.state.window().full_screen();
}

bool frame_content_hooks::view_uses_render() const
{
    return m_parts.views.uses_render();
}

bool frame_content_hooks::tests_offered() const
{
    // Whether the test view exists is the only criterion; update_toolbar_texts uses this same
    // answer for its button.
    return m_parts.views.tests() != nullptr;
}

pix::recti frame_content_hooks::video_area() const
{
    return m_parts.state.playback().video_area();
}

// Passes the window's enabled state to the browsing state, advances playback, then brings the
// panel and the shown view up to date. Playback goes first, so the panel's time and the item
// looked at below are those after the tick.
void frame_content_hooks::timer_tick()
{
    view_state& state = m_parts.state;
    frame_views& views = m_parts.views;
    // Without a frame the window counts as enabled, because the left side of the test is already
    // false.
    state.window().set_main_window_disabled(m_parts.frame && !m_parts.frame->isEnabled());
    state.playback().timer_tick();
    // The shown item's properties may have been read since its lines were
    // built.
    if (const std::shared_ptr<file_item>& shown = state.media().shown_item()) {
        const std::uint64_t signature = properties_signature(*shown);
        // Both the item and its signature are compared: another item may have the same properties,
        // and the same item may have had its properties read again. Only a difference causes the
        // costlier panel refresh; an unchanged item costs one pass over its properties per tick.
        // The pointer is remembered for comparison and is not followed here.
        if (shown.get() != m_signed_item || signature != m_shown_signature) {
            m_signed_item = shown.get();
            m_shown_signature = signature;
            refresh_panel();
        }
    }
    // Runs on each tick, outside the test above, because the time moves on while the item and its
    // properties stay the same.
    views.panel().update_time();
    if (views.items_shown())
        views.items().on_timer();
    if (page_view* page = views.active_page())
        page->on_timer();
}

void frame_content_hooks::animation_tick()
{
    // The refresh rate is looked up on each tick, so a changed display mode counts from the next
    // one. It is 0 when no screen is known, and the callee has to cope with that.
    m_moving = m_parts.state.playback().animation_tick(display_hz());
}

int frame_content_hooks::animation_period() const
{
    return m_parts.state.fades().period();
}

bool frame_content_hooks::timers_wanted() const
{
    // The settings page's row count changes only while an indexing pass or
    // a job runs, which keep the timer going, and the event that ends them
    // wakes it for one more tick: a page shown at rest wakes nothing.
    return m_parts.state.playback().wants_timer() || m_parts.state.navigation().queries_running() > 0;
}

bool frame_content_hooks::on_special_key(int key)
{
    return m_parts.keys.on_special_key(key);
}

bool frame_content_hooks::on_key(int qt_key, int qt_modifiers)
{
    return m_parts.keys.on_key(qt_key, qt_modifiers);
}

void frame_content_hooks::run_command(int id)
{
    // Commands may be unset, for instance before the window's commands exist or after they are
    // taken away; the id is then ignored. The result of invoke is dropped, so the caller does not
    // learn whether the command ran.
    if (m_parts.commands)
        (void)m_parts.commands->invoke(id);
}

void frame_content_hooks::show_options_menu(int id, const QRect& button, QWidget* parent)
{
    if (m_parts.commands)
        m_parts.commands->show_options_menu(id, button, parent);
}

int frame_content_hooks::context_menu_id(QPoint render_point)
{
    view_base* view = m_parts.views.active_view();
    // The id comes from the active view, which gets the point in render window coordinates.
    // Without a view the answer is 0.
    return view ? view->context_menu_id({render_point.x(), render_point.y()}) : 0;
}

void frame_content_hooks::show_context_menu(int menu, QPoint global, QWidget* parent)
{
    if (m_parts.commands)
        m_parts.commands->show_context_menu(menu, global, parent);
}

void frame_content_hooks::button_tooltip(::ui::ui_elements& out, int id)
{
    // Without commands, out is left as it came; frame_balloon clears its entries beforehand and so
    // shows no balloon.
    if (m_parts.commands)
        m_parts.commands->tooltip(out, id);
}

bool frame_content_hooks::view_tooltip(te::view_tooltip& out, QPoint render_point)
{
    media_control& panel = m_parts.views.panel();
    // While the scrubber is dragged its preview takes precedence over the view, whatever lies
    // under the pointer. The function returns here even when the preview is empty, so the view's
    // own tip cannot appear in the middle of a drag.
    if (panel.scrubbing()) {
        panel.scrubber_tooltip(out, {render_point.x(), render_point.y()});
        return !out.empty();
    }
    view_base* view = m_parts.views.active_view();
    if (!view)
        return false;
    view->tooltip_at(out, {render_point.x(), render_point.y()});
    return !out.empty();
}

void frame_content_hooks::diagnostics_tooltip(::ui::ui_elements& out)
{
    // The figures are gathered anew for each balloon, so the text shows the state at the moment of
    // the lookup.
    diagnostics_text(out, gather_diagnostics(m_parts.context, m_parts.run.index));
}

bool frame_content_hooks::scrubbing() const
{
    return m_parts.views.panel().scrubbing();
}

void frame_content_hooks::devices_changed()
{
    // A device that comes or goes can change both which files there are to index and which entries
    // the navigation panel lists, so both are redone.
    m_parts.reactions.request_indexing();
    m_parts.navigation.repopulate();
}

void frame_content_hooks::desktop_changed()
{
    // The fonts are dealt with first, so that the navigation entries are rebuilt and the repaint
    // requested after the change is known.
    m_parts.reactions.fonts_changed();
    m_parts.navigation.repopulate();
    m_parts.state.request_repaint();
}

void frame_content_hooks::folder_vanished(const folder_path& folder)
{
    log_line(std::string(vanished_text) + file_for_log(folder.str()));
    // Set before reopen(), because the message about the gone folder depends on it; in the other
    // order the new listing could come up without it.
    m_parts.missing = folder.str();
    reopen();  // the grid then says that the folder is gone
    // Requested here as well, because reopen() does nothing when the current search names nothing.
    m_parts.state.request_repaint();
}

// ---- The window's chrome.

void frame_content_hooks::update_toolbar_texts()
{
    // update_layout calls this even before a frame is attached; there are no toolbars to write to
    // then.
    if (!m_parts.frame)
        return;
    const settings& values = m_parts.values;
    toolbar_text_inputs in;
    in.install_updates = values.install_updates.load();
    // The texts are read through a snapshot and the numbers through atomic-style loads, so each
    // value is copied once and stays fixed while the texts are made.
    in.available_version = values.texts_snapshot().available_version;
    in.update_min = values.update_min.load();
    in.today = static_cast<std::int64_t>(date_t::now().day_number());
    in.tests_offered = tests_offered();
    in.display = m_parts.state.selection().summary();
    in.sort_order = static_cast<int>(m_parts.state.selection().order());
    m_parts.frame->update_toolbar_texts(toolbar_texts_for(in));
}

void frame_content_hooks::update_titles()
{
    if (!m_parts.frame)
        return;
    view_state& state = m_parts.state;
    // Nothing may be shown, in which case title_for receives a null item and has the view, the
    // search and the selected files to go by.
    const auto& shown = state.media().shown_item();
    m_parts.frame->set_title(title_for(state.navigation().shown_view(), state.navigation().search(), shown.get(),
                                       state.selection().selected().files));
}

void frame_content_hooks::refresh_panel()
{
    frame_views& views = m_parts.views;
    // The panel is refreshed whichever view is active. The grid and the viewer are touched only
    // while shown, and the repaint is requested once, after both.
    views.panel().refresh();
    if (views.items_shown())
        views.items().media_changed();
    if (views.viewer_shown())
        views.viewer().layout(ui::measure_context{});
    m_parts.state.request_repaint();
}

void frame_content_hooks::apply_screen_saver()
{
    // The answer is worked out by the browsing state and only passed on here; follow_player_state
    // relies on repeated calls with the same answer being cheap.
    if (m_parts.frame)
        (void)m_parts.frame->screen_saver.allow(m_parts.state.screen_saver_allowed());  // no session bus: nothing to do
}

}  // namespace te
