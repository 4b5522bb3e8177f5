// shell/content_delegate.cpp: the content's answers to what the main window
// asks.
#include "shell/content_delegate.h"

#include "catalogue/file_item.h"
#include "foundation/error_log.h"
#include "foundation/file_path.h"
#include "platform/registry.h"
#include "platform/user_folders.h"
#include "shell/app_frame.h"
#include "shell/command_slot.h"
#include "shell/diagnostics_text.h"
#include "shell/frame_chrome.h"
#include "shell/frame_keys.h"
#include "shell/frame_navigation.h"
#include "shell/frame_views.h"
#include "shell/run_services.h"
#include "shell/search_auto_complete.h"
#include "shell/settings_writes.h"
#include "shell/start_argument.h"
#include "shell/state_items_source.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "shell/window_commands.h"
#include "views/media_control.h"
#include "views/page_view.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace te {

namespace {

// A summary of `item`'s properties that changes when they are read again.
std::uint64_t properties_signature(const file_item& item)
{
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
    return !search.selectors.empty() || !search.related_folder.is_empty() || !search.terms.empty();
}

}  // namespace

// ---- frame_delegate.

void content_delegate::open_start_location(const std::string& argument, const start_settings& start)
{
    if (start.first_run)
        for (const folder_path& folder : start.recent_folders)
            m_parts.state.recents().recent_folders.add(folder);
    // With nothing opened no items will come: indexing need not wait.
    if (!open_start_place(argument, start))
        m_parts.context.events.first_items.set();
    // The online accounts are listed with the window's creation.
    m_parts.reactions.refresh_cloud_accounts();
    // The about page greets every start while "First" is set.
    if (start.welcome)
        m_parts.state.navigation().show_view(te::view_mode::about);
}

bool content_delegate::open_start_place(const std::string& argument, const start_settings& start)
{
    if (open_argument(argument))
        return true;
    if (!argument.empty()) {
        log_line(std::string(missing_start_text) + file_for_log(argument));
        tell_missing(argument);
    }
    navigation_state& navigation = m_parts.state.navigation();
    if (!start.address.empty()) {
        const search_t saved = search_t::parse(start.address);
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

void content_delegate::tell_missing(const std::string& argument)
{
    if (m_notice)
        m_notice(missing_path_message(argument));
}

bool content_delegate::open_argument(const std::string& argument)
{
    const start_location where = locate_start(argument);
    if (where.folder.empty())
        return false;
    navigation_state& navigation = m_parts.state.navigation();
    return where.focus_file.empty() ? navigation.navigate(folder_search(where.folder))
                                    : navigation.open_path(file_path(where.focus_file));
}

void content_delegate::update_layout()
{
    m_parts.chrome.update_layout();
}

void content_delegate::reopen()
{
    if (names_something(m_parts.state.navigation().search()))
        m_parts.state.navigation().reopen();
}

void content_delegate::summaries_changed()
{
    m_parts.state.selection().refresh_summaries();
    m_parts.state.request_repaint();
}

void content_delegate::refresh_navigation()
{
    m_parts.navigation.refresh();
}

void content_delegate::update_toolbar()
{
    m_parts.chrome.update_toolbar();
}

void content_delegate::follow_player_state()
{
    m_parts.chrome.follow_player_state();
}

void content_delegate::close_media()
{
    m_parts.state.playback().close_media();
}

bool content_delegate::keep_open_for_unsaved_changes()
{
    return m_parts.views.keep_open_for_unsaved_changes();
}

std::optional<std::string> content_delegate::address() const
{
    const search_t& shown = m_parts.state.navigation().search();
    if (!names_something(shown))
        return std::nullopt;
    return shown.text();
}

// The grid's sort order is kept from one run to the next with the recent
// lists: a person who sorts by date finds the grid so sorted again.
void content_delegate::load_recents(const platform::registry& store)
{
    m_parts.state.recents().load(store);
    const auto order = store.read_dword(nullptr, sort_order_name);
    if (order && *order <= static_cast<std::uint32_t>(sort_order::pixels))
        m_parts.state.selection().set_order(static_cast<sort_order>(*order), m_parts.state.navigation().search());
}

void content_delegate::save_recents(platform::registry& store) const
{
    m_parts.state.recents().save(store);
    settings_writes writes;
    writes.note(store.write_int(nullptr, sort_order_name, static_cast<std::int32_t>(m_parts.state.selection().order())),
                nullptr, sort_order_name);
    writes.tell();
}

std::shared_ptr<search_auto_complete> content_delegate::search_suggestions()
{
    return m_parts.suggestions;
}

int content_delegate::view_mode() const
{
    return m_parts.state.navigation().shown_view();
}

bool content_delegate::full_screen() const
{
    return m_parts.state.window().full_screen();
}

bool content_delegate::view_uses_render() const
{
    return m_parts.views.uses_render();
}

bool content_delegate::tests_offered() const
{
    return m_parts.views.tests() != nullptr;
}

void content_delegate::timer_tick()
{
    view_state& state = m_parts.state;
    frame_views& views = m_parts.views;
    state.window().set_main_window_disabled(m_frame && !m_frame->isEnabled());
    state.playback().timer_tick();
    follow_shown_properties();
    views.panel().update_time();
    if (views.items_shown())
        views.items().on_timer();
    if (page_view* page = views.active_page())
        page->on_timer();
}

bool content_delegate::pointer_wanted() const
{
    return m_parts.state.controls_visible();
}

void content_delegate::note_pointer_input()
{
    m_parts.state.note_input();
}

void content_delegate::follow_shown_properties()
{
    // The shown item's properties may have been read since its lines were
    // built.
    const std::shared_ptr<file_item>& shown = m_parts.state.media().shown_item();
    if (!shown)
        return;
    const std::uint64_t signature = properties_signature(*shown);
    if (shown.get() == m_signed_item && signature == m_shown_signature)
        return;
    m_signed_item = shown.get();
    m_shown_signature = signature;
    m_parts.chrome.refresh_panel();
}

void content_delegate::animation_tick()
{
    m_moving = m_parts.state.playback().animation_tick(display_hz());
}

int content_delegate::animation_period() const
{
    return m_parts.state.fades().period();
}

bool content_delegate::timers_wanted() const
{
    // The settings page's row count changes only while an indexing pass or
    // a job runs, which keep the timer going, and the event that ends them
    // wakes it for one more tick: a page shown at rest wakes nothing.
    // After mouse input the timer counts the idle time up to the moment the
    // controls and the pointer hide, then lets the window sleep.
    const view_state& state = m_parts.state;
    return state.playback().wants_timer() || state.navigation().queries_running() > 0 ||
           state.window().idle_ticks() < view_state::controls_idle_ticks;
}

bool content_delegate::on_special_key(int key)
{
    return m_parts.keys.on_special_key(key);
}

bool content_delegate::on_key(int qt_key, int qt_modifiers)
{
    return m_parts.keys.on_key(qt_key, qt_modifiers);
}

void content_delegate::run_command(int id)
{
    if (window_commands_i* commands = m_parts.commands.get())
        (void)commands->invoke(id);
}

void content_delegate::show_options_menu(int id, const QRect& button, QWidget* parent)
{
    if (window_commands_i* commands = m_parts.commands.get())
        commands->show_options_menu(id, button, parent);
}

int content_delegate::context_menu_id(QPoint render_point)
{
    view_base* view = m_parts.views.active_view();
    return view ? view->context_menu_id({render_point.x(), render_point.y()}) : 0;
}

void content_delegate::show_context_menu(int menu, QPoint global, QWidget* parent)
{
    if (window_commands_i* commands = m_parts.commands.get())
        commands->show_context_menu(menu, global, parent);
}

void content_delegate::button_tooltip(::ui::ui_elements& out, int id)
{
    if (window_commands_i* commands = m_parts.commands.get())
        commands->tooltip(out, id);
}

te::view_tooltip content_delegate::view_tooltip_at(QPoint render_point)
{
    te::view_tooltip tip;
    media_control& panel = m_parts.views.panel();
    if (panel.scrubbing())
        panel.scrubber_tooltip(tip, {render_point.x(), render_point.y()});
    else if (view_base* view = m_parts.views.active_view())
        view->tooltip_at(tip, {render_point.x(), render_point.y()});
    return tip;
}

void content_delegate::diagnostics_tooltip(::ui::ui_elements& out)
{
    diagnostics_text(out, gather_diagnostics(m_parts.context, m_parts.run.index), diagnostics_picture());
}

bool content_delegate::scrubbing() const
{
    return m_parts.views.panel().scrubbing();
}

void content_delegate::devices_changed()
{
    m_parts.reactions.request_indexing();
    m_parts.navigation.repopulate();
}

void content_delegate::desktop_changed()
{
    m_parts.reactions.fonts_changed();
    m_parts.navigation.repopulate();
    m_parts.state.request_repaint();
}

void content_delegate::folder_vanished(const folder_path& folder)
{
    log_line(std::string(vanished_text) + file_for_log(folder.str()));
    m_parts.source.set_missing(folder.str());
    reopen();  // the grid then says that the folder is gone
    m_parts.state.request_repaint();
}

}  // namespace te
