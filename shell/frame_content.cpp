// shell/frame_content.cpp: the browsing state, services and grid of the
// main window, and the reactions between them and the window.
#include "shell/frame_content.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_loader.h"
#include "catalogue/item_snapshot.h"
#include "foundation/date.h"
#include "foundation/error_log.h"
#include "foundation/file_path.h"
#include "platform/removable_volumes.h"
#include "platform/user_folders.h"
#include "platform/virtual_keys.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/cloud_listing.h"
#include "shell/diagnostics_text.h"
#include "shell/edit_content.h"
#include "shell/frame_title.h"
#include "shell/frame_toolbars.h"
#include "shell/item_loader_work.h"
#include "shell/modal_release_wait.h"
#include "shell/product_site.h"
#include "shell/service_identifiers.h"
#include "shell/settings_page_services.h"
#include "shell/search_auto_complete.h"
#include "shell/self_tests.h"
#include "shell/settings_values.h"
#include "shell/start_argument.h"
#include "shell/state_grid_actions.h"
#include "shell/stored_thumbnails.h"
#include "shell/state_media_panel.h"
#include "shell/volume_levels.h"
#include "shell/window_commands.h"
#include "ui/control_base.h"
#include "ui/window_pos.h"
#include "views/about_view.h"
#include "views/nav_status_bar.h"
#include "views/navigation_panel.h"
#include "views/settings_view.h"
#include "views/view_tooltip.h"

#include <QEvent>
#include <QObject>
#include <QStorageInfo>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace te {

// What the grid reads of the browsing state.
class frame_content::state_source final : public items_source_i {
public:
    // `missing` names a shown folder that no longer exists (or is empty);
    // it lives as long as the source.
    state_source(const selection_state& listing, const navigation_state& navigation, const std::string& missing)
        : m_listing(listing), m_navigation(navigation), m_missing(missing)
    {
    }
    std::span<const std::shared_ptr<item_break>> groups() const override { return m_listing.groups(); }
    bool has_items() const override { return m_listing.has_items(); }
    std::shared_ptr<drawable_item> focused_item() const override { return m_listing.focus(); }
    sort_order order() const override { return m_listing.order(); }
    bool searching() const override { return m_navigation.searching(); }
    bool answered() const override { return m_navigation.answered(); }
    std::string empty_text() const override
    {
        return m_missing.empty() ? "Empty" : "The folder " + m_missing + " no longer exists.";
    }

private:
    const selection_state& m_listing;
    const navigation_state& m_navigation;
    const std::string& m_missing;
};

// What the search box's suggestions read of the browsing state.
class frame_content::search_places final : public search_places_i {
public:
    explicit search_places(frame_content& owner) : m_owner(owner) {}
    folder_weights root_folders() override { return m_owner.root_folders(); }
    const item_index_state& index() override { return m_owner.m_run.index; }
    std::string home_folder() override { return platform::home_folder(); }
    bool show_hidden() override { return m_owner.m_values.hidden; }
    int this_year() override
    {
        const auto civil = date_t::now().to_civil();
        return civil ? civil->year : 0;
    }
    void queue_ui(std::function<void()> task) override { m_owner.m_state.queue_ui(std::move(task)); }
    void queue_async(std::function<void()> task) override { m_owner.m_state.queue_async(std::move(task)); }
    spell_checker& spelling() override { return m_owner.m_state.spelling(); }
    const search_t& current_search() override { return m_owner.m_state.navigation().search(); }
    bool navigate(const search_t& target) override { return m_owner.m_state.navigation().navigate(target); }

private:
    frame_content& m_owner;
};

// Pointer and key input in the render window: the media controls show
// again and stay for their idle time.
class frame_content::input_notice final : public QObject {
public:
    explicit input_notice(view_state& state) : m_state(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            m_state.window().note_input();
            if (m_state.fades().get(view_fade::controls).target != 255) {
                m_state.aim_fade(view_fade::controls, 255);
                m_state.request_repaint();
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    view_state& m_state;
};

namespace {

// A summary of `item`'s properties that changes when they are read again.
std::uint64_t properties_signature(const file_item& item)
{
    std::uint64_t sum = item.properties.size();
    for (const prop::key_val& entry : item.properties)
        sum = sum * 1099511628211ULL + (static_cast<std::uint64_t>(entry.key->code) << 32 | entry.value.u);
    return sum;
}

constexpr char vanished_text[] = "A shown folder is gone: ";
constexpr char missing_start_text[] =
    "The start path is neither a folder nor a file; the last search (or Pictures) opens instead: ";

// The display's refresh rate in hertz; 0 when unknown.
int display_hz()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->refreshRate())) : 0;
}

// The bytes in use on the volume mounted at `root`; 0 when unknown.
std::uint64_t used_bytes(const std::string& root)
{
    const QStorageInfo storage(QString::fromStdString(root));
    if (!storage.isValid() || storage.bytesTotal() < storage.bytesFree())
        return 0;
    return static_cast<std::uint64_t>(storage.bytesTotal() - storage.bytesFree());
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

std::vector<folder_path> shown_folders(const search_t& search)
{
    std::vector<folder_path> folders;
    for (const item_selector& selector : search.selectors)
        folders.push_back(selector.folder);
    return folders;
}

// The first of `folders` that is no longer a folder; empty when all are.
std::string first_missing(const std::vector<folder_path>& folders)
{
    for (const folder_path& folder : folders)
        if (!folder.exists())
            return folder.str();
    return {};
}

}  // namespace

frame_content::frame_content(parts with, std::uint32_t seed)
    : m_context(with.context),
      m_values(with.values),
      m_volumes(with.volumes),
      m_run(with.context, with.values, std::move(with.data_folder), with.audio, with.volumes),
      m_state(with.context, with.values, *this, m_run, m_run.player, m_run.clock, m_run, m_run.index, seed),
      m_source(std::make_unique<state_source>(m_state.selection(), m_state.navigation(), m_missing)),
      m_items(m_state, *m_source, m_metrics, *this),
      m_edit(std::make_unique<edit_content>(m_state, with.values)),
      m_tests(self_test_available() ? make_test_view(m_state) : nullptr),
      m_places(std::make_unique<search_places>(*this)),
      m_suggestions(std::make_shared<search_auto_complete>(*m_places)),
      m_cloud_thumbnails(std::make_unique<cloud_thumbnails>(with.values))
{
    m_items.add_indexing_bar(m_context.jobs, m_run.loader.progress());
    m_panel_host = std::make_unique<state_media_panel>(m_state, with.values, m_run, [this] { return m_commands; });
    m_panel = std::make_unique<media_control>(m_state, *m_panel_host);
    m_viewer = std::make_unique<media_view>(m_state, *m_panel);
    m_items.set_media_control(m_panel.get());
}

frame_content::~frame_content()
{
    m_run.stop();  // no worker may outlive the state it reads
}

void frame_content::attach(app_frame& frame)
{
    m_frame = &frame;
    m_actions = std::make_unique<state_grid_actions>(m_state, m_values, frame.render());
    m_items.set_actions(*m_actions);
    m_viewer->set_actions(*m_actions);
    m_input = std::make_unique<input_notice>(m_state);
    frame.render().installEventFilter(m_input.get());
    m_release_wait = std::make_unique<modal_release_wait>(m_context, &frame);
    m_state.playback().set_release_wait(*m_release_wait);
    m_edit->attach(frame);
    frame.set_edit_panel(m_edit->panel());
    navigation_panel::hooks panel;
    panel.inputs = [this] { return navigation_inputs_now(); };
    panel.current = [this] { return m_state.navigation().search(); };
    panel.open = [this](const search_t& target) { (void)m_state.navigation().navigate(target); };
    panel.queue_async = [this](std::function<void()> task) { m_state.queue_async(std::move(task)); };
    panel.queue_ui = [this](std::function<void()> task) { m_state.queue_ui(std::move(task)); };
    panel.count = [this](const search_t& search) {
        std::shared_ptr<const te::index_folders> scope;
        {
            const std::lock_guard hold(m_counted_lock);
            scope = m_counted_folders;
        }
        return m_run.index.summary_of(search, scope.get());
    };
    panel.links = [this] {
        view_base* shown = active_view();
        return shown ? shown->navigation_links() : std::vector<navigation_link>{};
    };
    m_navigation = new navigation_panel(&frame, std::move(panel));
    // The strip's buttons are window commands ("nav_command").
    m_nav_strip = new nav_status_bar(&frame, [this](int command) {
        if (m_commands)
            (void)m_commands->invoke(command);
    });
    m_nav_strip->refresh(m_navigation->kind(), false);
    frame.set_navigation(m_navigation, m_nav_strip);

    m_page_services = std::make_unique<settings_page_services>(settings_page_services::parts{
        m_values, m_run,
        [this] {
            reopen();
            refresh_cloud_accounts();
        },
        [this] { request_indexing(); }, [&frame] { return static_cast<QWidget*>(&frame); }, m_state.spelling()});
    const product_site site = read_product_site(service_identifiers_path());
    m_about = std::make_unique<about_view>(m_state, &frame, site);
    m_settings_page = std::make_unique<settings_view>(m_state, &frame, *m_page_services, site);
}

navigation_inputs frame_content::navigation_inputs_now() const
{
    navigation_inputs in;
    auto folders = std::make_shared<const te::index_folders>(index_folders_of(m_values, m_volumes));
    for (const folder_path& folder : folders->included)
        in.index_folders.push_back(folder);
    {
        const std::lock_guard hold(m_counted_lock);
        m_counted_folders = std::move(folders);
    }
    in.drives.push_back({"/", "", used_bytes("/")});
    for (const platform::removable_volume& volume : m_volumes.list())
        in.drives.push_back({volume.root, volume.label, used_bytes(volume.root)});
    const settings::texts texts = m_values.texts_snapshot();
    in.favourite_titles = texts.favourite_titles;
    in.favourite_paths = texts.favourite_paths;
    in.favourite_tags = texts.favourite_tags;
    const auto civil = date_t::now().to_civil();
    in.year = civil ? civil->year : 0;
    in.month = civil ? civil->month : 1;
    in.value_counts = [&index = m_run.index](const char* key_name) { return index.value_counts_of(key_name); };
    return in;
}

void frame_content::refresh_navigation()
{
    if (!m_navigation)
        return;
    m_navigation->update_current();
    m_navigation->refresh_summaries();
}

void frame_content::set_commands(window_commands_i* commands)
{
    m_commands = commands;
    if (m_commands)
        m_commands->bind_view('M', *m_viewer);
    if (m_commands && m_tests)
        m_commands->bind_view('T', *m_tests);
    if (m_commands && m_about && m_settings_page) {
        m_commands->bind_view('A', *m_about);
        m_commands->bind_view('S', *m_settings_page);
    }
    if (m_commands)
        m_commands->view_changed(active_view());
}

std::string frame_content::empty_text() const
{
    return m_source->empty_text();
}

// ---- frame_hooks.

void frame_content::update_layout()
{
    update_toolbar_texts();
    if (m_frame)
        m_frame->update_layout();
    // The shown view takes the render window's new size: a window resized
    // or made full screen after the view was activated.
    if (view_base* view = active_view(); view && m_frame) {
        ui::window_pos moves(0, 0);
        view->on_resize({}, moves, m_frame->placed().render.rect);
        moves.apply();
    }
    // The groups too: a group switched between thumbnails and detail rows,
    // new picture sizes, a new video size.
    if (m_items_active)
        m_items.layout(ui::measure_context{});
    if (m_viewer_active)
        m_viewer->layout(ui::measure_context{});
    m_state.request_repaint();
}

void frame_content::refresh_panel()
{
    m_panel->refresh();
    if (m_items_active)
        m_items.media_changed();
    if (m_viewer_active)
        m_viewer->layout(ui::measure_context{});
    m_state.request_repaint();
}

void frame_content::reopen()
{
    if (names_something(m_state.navigation().search()))
        m_state.navigation().reopen();
}

void frame_content::summaries_changed()
{
    m_state.selection().refresh_summaries();
    m_state.request_repaint();
}

bool frame_content::keep_open_for_unsaved_changes()
{
    if (m_edit_active)
        return m_edit->view().prompt_unsaved_changes();
    return m_items_active && m_items.prompt_unsaved_changes();
}

bool frame_content::address(std::string& out) const
{
    const search_t& shown = m_state.navigation().search();
    if (!names_something(shown))
        return false;
    out = shown.text();
    return true;
}

void frame_content::load_recents(const platform::registry& store)
{
    m_state.recents().load(store);
}

void frame_content::save_recents(platform::registry& store) const
{
    m_state.recents().save(store);
}

folder_weights frame_content::root_folders() const
{
    const navigation_state& navigation = m_state.navigation();
    root_sources sources;
    sources.search = &navigation.search();
    sources.drives.push_back(folder_path("/"));
    for (const platform::removable_volume& volume : m_volumes.list())
        sources.drives.push_back(folder_path(volume.root));
    sources.user_folders.push_back(folder_path(platform::home_folder()));
    for (const platform::user_folder which :
         {platform::user_folder::desktop, platform::user_folder::pictures, platform::user_folder::documents,
          platform::user_folder::music, platform::user_folder::videos, platform::user_folder::downloads})
        sources.user_folders.push_back(folder_path(platform::user_folder_path(which)));
    for (const folder_path& folder : index_folders_of(m_values, m_volumes).included)
        sources.index_folders.push_back(folder);
    sources.recent = m_state.recents().recent_folders.entries();
    for (const history_entry& entry : navigation.history().entries())
        sources.history.push_back(&entry.search);
    const settings::texts texts = m_values.texts_snapshot();
    sources.kept = {folder_path(texts.out_folder), folder_path(texts.import_dest_path)};
    sources.show_hidden = m_values.hidden;
    folder_weights weights;
    add_root_folders(sources, weights);
    return weights;
}

int frame_content::view_mode() const
{
    return m_state.navigation().shown_view();
}

bool frame_content::full_screen() const
{
    return m_state.window().full_screen();
}

void frame_content::timer_tick()
{
    m_state.window().set_main_window_disabled(m_frame && !m_frame->isEnabled());
    m_state.playback().timer_tick();
    // The shown item's properties may have been read since its lines were
    // built.
    if (const std::shared_ptr<file_item>& shown = m_state.media().shown_item()) {
        const std::uint64_t signature = properties_signature(*shown);
        if (shown.get() != m_signed_item || signature != m_shown_signature) {
            m_signed_item = shown.get();
            m_shown_signature = signature;
            refresh_panel();
        }
    }
    m_panel->update_time();
    if (m_items_active)
        m_items.on_timer();
    if (page_view* page = active_page())
        page->on_timer();
}

void frame_content::animation_tick()
{
    m_moving = m_state.playback().animation_tick(display_hz());
}

int frame_content::animation_period() const
{
    return m_state.fades().period();
}

void frame_content::folder_vanished(const folder_path& folder)
{
    log_line(std::string(vanished_text) + folder.str());
    m_missing = folder.str();
    reopen();  // the grid then says that the folder is gone
    m_state.request_repaint();
}

void frame_content::devices_changed()
{
    request_indexing();
    repopulate_navigation();
}

void frame_content::desktop_changed()
{
    fonts_changed();
    repopulate_navigation();
    m_state.request_repaint();
}

void frame_content::repopulate_navigation()
{
    if (!m_navigation)
        return;
    m_navigation->populate(m_state.navigation().shown_view());
    m_nav_strip->refresh(m_navigation->kind(), false);
    update_layout();
}

bool frame_content::open_argument(const std::string& argument)
{
    const start_location where = locate_start(argument);
    if (where.folder.empty())
        return false;
    navigation_state& navigation = m_state.navigation();
    return where.focus_file.empty() ? navigation.navigate(folder_search(where.folder))
                                    : navigation.open_path(file_path(where.focus_file));
}

void frame_content::open_start_location(const std::string& argument, const start_settings& start)
{
    if (start.first_run)
        for (const folder_path& folder : start.recent_folders)
            m_state.recents().recent_folders.add(folder);
    (void)open_start_place(argument, start);
    // The online accounts are listed with the window's creation.
    refresh_cloud_accounts();
    // The about page greets a first start.
    if (start.first_run)
        m_state.navigation().show_view(te::view_mode::about);
}

bool frame_content::open_start_place(const std::string& argument, const start_settings& start)
{
    if (open_argument(argument))
        return true;
    if (!argument.empty())
        log_line(std::string(missing_start_text) + argument);
    if (!start.address.empty()) {
        const search_t saved = search_t::parse(start.address);
        if (names_something(saved) && m_state.navigation().navigate(saved))
            return true;
    }
    // Pictures, else the home folder: a first start always shows a folder.
    for (const std::string& folder : {platform::user_folder_path(platform::user_folder::pictures),
                                      platform::home_folder()})
        if (m_state.navigation().navigate(folder_search(folder)))
            return true;
    return false;
}

bool frame_content::on_special_key(int key)
{
    navigation_state& navigation = m_state.navigation();
    switch (key) {
    case platform::vk::escape: return on_escape();
    case platform::vk::f11:
    case platform::vk::browser_home: (void)toggle_full_screen(); return true;
    case platform::vk::browser_refresh: navigation.reopen(); return true;
    case platform::vk::browser_stop:
    case platform::vk::media_stop:
        if (m_state.media().plays())
            m_state.playback().stop_playing();
        return true;
    case platform::vk::media_play_pause: m_state.playback().toggle_play(); return true;
    case platform::vk::volume_mute:
    case platform::vk::volume_down:
    case platform::vk::volume_up: change_volume(key); return true;
    case platform::vk::browser_back:
        if (navigation.shown_view() != te::view_mode::items) {
            navigation.show_view(te::view_mode::items);
            return true;
        }
        (void)navigation.browse_back();
        return true;
    case platform::vk::browser_forward: (void)navigation.browse_forward(); return true;
    default: return false;
    }
}

void frame_content::change_volume(int key)
{
    av_clock& clock = m_run.clock;
    if (key == platform::vk::volume_mute) {
        const bool muted = !clock.muted.load();
        clock.muted = muted;
        clock.volume = muted ? 0 : m_values.volume.load();
    } else {
        const int volume = m_values.volume.load();
        m_values.volume = key == platform::vk::volume_up ? volume_up(volume) : volume_down(volume);
        if (!clock.muted.load())
            clock.volume = m_values.volume.load();
    }
    media_state_changed();
}

bool frame_content::on_key(int qt_key, int qt_modifiers)
{
    // The editor's own keys (Enter saves) come before the accelerators.
    const auto modifiers = static_cast<Qt::KeyboardModifiers>(qt_modifiers);
    const key_state keys{(modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::ShiftModifier) != 0,
                         (modifiers & Qt::AltModifier) != 0};
    if (m_edit_active && m_edit->view().on_key_down(platform::virtual_key(qt_key), keys))
        return true;
    return m_commands && m_commands->key_pressed(qt_key, qt_modifiers);
}

void frame_content::update_toolbar()
{
    if (!m_frame)
        return;
    const media_display& media = m_state.media();
    const item_summary& display = m_state.selection().summary();
    const item_set& selected = m_state.selection().selected();
    toolbar_inputs in;
    in.playing = media.slideshow() || media.plays();
    m_toolbar_playing = in.playing;
    in.full_screen = m_state.window().full_screen();
    in.volume = m_values.volume.load();
    in.auto_play = m_values.auto_play.load();
    in.media_open = media.is_open();
    in.display_has_media = display.photos + display.videos + display.audio > 0;
    in.can_edit = m_state.can_edit_selection();
    in.selection_empty = selected.folders.empty() && selected.files.empty();
    const auto enabled = [this](int id) { return m_commands && m_commands->enabled(id); };
    const auto checked = [this](int id) { return m_commands && m_commands->checked(id); };
    m_frame->refresh_toolbars(refresh_toolbars(in), enabled, checked);
}

void frame_content::update_toolbar_texts()
{
    if (!m_frame)
        return;
    toolbar_text_inputs in;
    in.install_updates = m_values.install_updates.load();
    in.available_version = m_values.texts_snapshot().available_version;
    in.update_min = m_values.update_min.load();
    in.today = static_cast<std::int64_t>(date_t::now().day_number());
    in.tests_offered = tests_offered();
    in.display = m_state.selection().summary();
    in.sort_order = static_cast<int>(m_state.selection().order());
    m_frame->update_toolbar_texts(toolbar_texts_for(in));
}

void frame_content::update_titles()
{
    if (!m_frame)
        return;
    const auto& shown = m_state.media().shown_item();
    m_frame->set_title(title_for(m_state.navigation().shown_view(), m_state.navigation().search(), shown.get(),
                                 m_state.selection().selected().files));
}

void frame_content::run_command(int id)
{
    if (m_commands)
        (void)m_commands->invoke(id);
}

void frame_content::show_options_menu(int id, const QRect& button, QWidget* parent)
{
    if (m_commands)
        m_commands->show_options_menu(id, button, parent);
}

int frame_content::context_menu_id(QPoint render_point)
{
    view_base* view = active_view();
    return view ? view->context_menu_id({render_point.x(), render_point.y()}) : 0;
}

void frame_content::show_context_menu(int menu, QPoint global, QWidget* parent)
{
    if (m_commands)
        m_commands->show_context_menu(menu, global, parent);
}

bool frame_content::view_tooltip(te::view_tooltip& out, QPoint render_point)
{
    if (m_panel->scrubbing()) {
        m_panel->scrubber_tooltip(out, {render_point.x(), render_point.y()});
        return !out.empty();
    }
    view_base* view = active_view();
    if (!view)
        return false;
    view->tooltip_at(out, {render_point.x(), render_point.y()});
    return !out.empty();
}

void frame_content::diagnostics_tooltip(::ui::ui_elements& out)
{
    diagnostics_text(out, gather_diagnostics(m_context, m_run.index));
}

bool frame_content::on_escape()
{
    media_display& media = m_state.media();
    if (media.slideshow() && !media.plays()) {
        media.stop_slideshow();
        m_state.request_repaint();
        apply_screen_saver();
        return true;
    }
    if (m_state.window().full_screen()) {
        (void)toggle_full_screen();
        return true;
    }
    if (m_edit_active) {
        m_edit->view().cancel();
        return true;
    }
    if (m_state.navigation().shown_view() != te::view_mode::items) {
        m_state.navigation().show_view(te::view_mode::items);
        return true;
    }
    if (media.slideshow() || media.plays()) {
        m_state.playback().stop_playing();
        m_state.request_repaint();
        return true;
    }
    return false;
}

bool frame_content::timers_wanted() const
{
    // The settings page's row count changes only while an indexing pass or
    // a job runs, which keep the timer going, and the event that ends them
    // wakes it for one more tick: a page shown at rest wakes nothing.
    return m_state.playback().wants_timer() || m_state.navigation().queries_running() > 0;
}

void frame_content::apply_screen_saver()
{
    if (m_frame)
        (void)m_frame->screen_saver.allow(m_state.screen_saver_allowed());  // no session bus: nothing to do
}

// ---- state_strategy.

bool frame_content::toggle_full_screen()
{
    window_status& window = m_state.window();
    const bool was = window.full_screen();
    window.set_full_screen(!was);
    if (!was)
        select_first_media_item();
    if (m_frame)
        (void)m_frame->set_full_screen(!was);
    const int target = was ? te::view_mode::items : te::view_mode::media;
    if (m_state.navigation().shown_view() != target)
        m_state.navigation().show_view(target);  // a view the frame lacks is never shown
    apply_screen_saver();
    if (m_frame)
        m_frame->render().setFocus(Qt::OtherFocusReason);
    update_layout();
    return was;
}

void frame_content::select_first_media_item()
{
    selection_state& selection = m_state.selection();
    const item_set& selected = selection.selected();
    const item_summary& listed = selection.summary();
    if (!selected.folders.empty() || !selected.files.empty() || listed.photos + listed.videos + listed.audio == 0)
        return;
    if (auto first = selection.next_item(nullptr, /*forward=*/true))
        selection.select(first, /*toggle=*/false, /*extend=*/false);
}

bool frame_content::prompt_unsaved_changes(const search_t&)
{
    return keep_open_for_unsaved_changes();
}

void frame_content::focus_changed()
{
    if (m_edit_active)
        m_edit->view().display_changed(true, false);
    // Keys move the focus anywhere in the list: the grid follows it.
    if (m_items_active && m_state.selection().focus())
        m_items.scroll_into_view(*m_state.selection().focus());
    refresh_panel();
}

void frame_content::release_textures()
{
    m_state.media().clear_elements();
    m_items.release_offscreen_textures();
}

void frame_content::refresh_cloud_accounts()
{
    queue_cloud_listings(m_values, m_run.index, m_run, [this] { cloud_items_listed(); });
}

void frame_content::cloud_items_listed()
{
    // Cloud items belong to searches that name no folder: such a search
    // is run again to show them; the panel's counts take them in too.
    if (m_state.navigation().search().selectors.empty())
        m_state.navigation().reopen();
    refresh_navigation();
}

void frame_content::fonts_changed()
{
    if (m_frame)
        m_frame->render().canvas().fonts_changed();
    update_layout();
}

void frame_content::display_changed(bool shown_item_changed, bool elements_changed)
{
    if (shown_item_changed)
        update_titles();
    update_toolbar();
    if (m_edit_active)
        m_edit->view().display_changed(shown_item_changed, elements_changed);
    if (m_viewer_active)
        m_viewer->display_changed(shown_item_changed, elements_changed);
    m_panel->refresh();
    apply_screen_saver();
    update_layout();
}

void frame_content::follow_player_state()
{
    apply_screen_saver();  // asks the session only when the answer changes
    const media_display& media = m_state.media();
    if ((media.slideshow() || media.plays()) != m_toolbar_playing)
        update_toolbar();
}

void frame_content::media_state_changed()
{
    apply_screen_saver();
    update_layout();
}

int frame_content::navigation_section() const
{
    return m_navigation ? static_cast<int>(m_navigation->kind()) : 0;
}

void frame_content::show_navigation_section(int section)
{
    if (!m_navigation || section < static_cast<int>(navigation_kind::folders)
        || section > static_cast<int>(navigation_kind::tags))
        return;
    m_navigation->populate(m_state.navigation().shown_view(), static_cast<navigation_kind>(section));
    m_nav_strip->refresh(m_navigation->kind(), false);
    update_layout();
}

void frame_content::view_changed(int mode)
{
    // The view first: the panel lists the links of the shown page.
    if (m_frame)
        switch_view(mode);
    if (m_navigation && mode != m_navigation_mode) {
        m_navigation_mode = mode;
        m_navigation->populate(mode);
        m_nav_strip->refresh(m_navigation->kind(), false);
    }
    update_titles();
    m_panel->refresh();  // the media-tools icon shows only in the viewer
    apply_screen_saver();
    update_layout();
}

view_base* frame_content::active_view()
{
    if (m_items_active)
        return &m_items;
    if (m_viewer_active)
        return m_viewer.get();
    if (m_tests_active)
        return m_tests.get();
    if (m_edit_active)
        return &m_edit->view();
    return active_page();
}

page_view* frame_content::active_page() const
{
    if (m_page_mode == te::view_mode::about)
        return m_about.get();
    if (m_page_mode == te::view_mode::settings)
        return m_settings_page.get();
    return nullptr;
}

void frame_content::switch_view(int mode)
{
    const bool items_wanted = mode == te::view_mode::items;
    const bool viewer_wanted = mode == te::view_mode::media;
    const bool edit_wanted = mode == te::view_mode::edit;
    const bool tests_wanted = mode == te::view_mode::tests && m_tests;
    const int page_wanted = mode == te::view_mode::about || mode == te::view_mode::settings ? mode : 0;
    if (items_wanted == m_items_active && viewer_wanted == m_viewer_active && edit_wanted == m_edit_active &&
        tests_wanted == m_tests_active && page_wanted == m_page_mode) {
        if (edit_wanted)
            m_edit->view().view_changed(mode);
        return;
    }
    render::render_window& render = m_frame->render();
    if (view_base* old = active_view())
        old->deactivate();
    render.set_view(nullptr);
    m_items_active = items_wanted;
    m_viewer_active = viewer_wanted;
    m_edit_active = edit_wanted;
    m_tests_active = tests_wanted;
    m_page_mode = page_wanted;
    // The frame places the render window for the new mode before the view
    // takes its rectangle.
    update_layout();
    if (view_base* now = active_view()) {
        if (now->uses_render_window())
            render.set_view(&now->window_view());
        now->set_focus(render.hasFocus());
        now->activate(m_frame->placed().render.rect);
        // Back in the grid, the item the viewer stepped to is in sight.
        if (m_items_active && m_state.selection().focus())
            m_items.scroll_into_view(*m_state.selection().focus());
        m_state.aim_fade(view_fade::items, 255);
    }
    if (m_commands)
        m_commands->view_changed(active_view());
}

void frame_content::invalidate_layout()
{
    update_layout();
}

void frame_content::items_changed(const search_t& shown, bool reset)
{
    std::vector<folder_path> folders = shown_folders(shown);
    m_missing = first_missing(folders);
    if (m_frame) {
        update_titles();
        std::vector<folder_path> watched = m_frame->watched_folders();
        std::sort(watched.begin(), watched.end());
        std::sort(folders.begin(), folders.end());
        m_frame->items_changed(folders, /*folders_changed=*/folders != watched);
    }
    if (m_items_active)
        m_items.items_changed(reset);
    refresh_navigation();
    refresh_shown_items();
    update_layout();
    update_toolbar();
}

void frame_content::refresh_shown_items()
{
    item_loader& loader = m_run.loader;
    const std::uint32_t generation = ++loader.refresh_requests;
    // The job reads snapshots: the shown items change here meanwhile.
    m_run.queue_async([&loader, shown = snapshots_of(m_state.selection().items(), snapshot_values::preserved),
                       folders = index_folders(), generation,
                       hidden = m_values.hidden.load()] {
        if (loader.refresh_requests.load() != generation)
            return;  // newer items were shown while this request waited
        loader.refresh_items(folders, shown, &loader.refresh_requests, generation, hidden);
    });
}

void frame_content::selection_changed()
{
    refresh_panel();
}

void frame_content::tooltip_changed()
{
    if (m_frame)
        m_frame->update_tooltip(true);
}

void frame_content::sort_changed()
{
    update_layout();
}

void frame_content::request_indexing()
{
    m_context.events.indexing_request.set();
}

void frame_content::command_tooltip(ui_elements&, int) {}

void frame_content::button_tooltip(::ui::ui_elements& out, int id)
{
    if (m_commands)
        m_commands->tooltip(out, id);
}

te::index_folders frame_content::index_folders()
{
    return index_folders_of(m_values, m_volumes);
}

// ---- thumbnail_requests_i.

void frame_content::request(std::span<const std::shared_ptr<drawable_item>> visible,
                            std::span<const std::shared_ptr<drawable_item>> near)
{
    std::vector<std::shared_ptr<file_item>> files;
    for (const auto shown : {visible, near})
        for (const std::shared_ptr<drawable_item>& item : shown)
            if (auto file = std::dynamic_pointer_cast<file_item>(item))
                files.push_back(std::move(file));
    if (files.empty())
        return;
    item_loader& loader = m_run.loader;
    const std::uint32_t generation = ++loader.thumbnail_requests;  // stops the older job, whatever this one takes
    // The job reads snapshots, of the files whose thumbnail is outdated
    // now (it would pass over the others).
    std::vector<file_snapshot> outdated;
    for (std::shared_ptr<file_item>& file : files)
        if (file->thumbnail_outdated())
            outdated.push_back(snapshot_of(std::move(file)));
    if (outdated.empty())
        return;
    thumbnail_options options;
    options.width = m_values.thumbnail_width;
    options.height = m_values.thumbnail_height;
    options.show_hidden = m_values.hidden;
    options.cloud = m_cloud_thumbnails.get();
    // The stored thumbnails first, from the database thread; the files
    // without one then have it made from the file on a worker.
    // A read: it goes ahead of queued maintenance, which the grid would
    // otherwise wait for.
    m_run.queue_database_read([&run = m_run, files = std::move(outdated), generation, options](database& db) mutable {
        item_loader& loader = run.loader;
        if (loader.thumbnail_requests.load() != generation)
            return;  // a newer request came while this one waited
        std::vector<file_snapshot> missing = give_stored_thumbnails(db, run, std::move(files));
        if (missing.empty())
            return;
        run.queue_async([&loader, missing = std::move(missing), generation, options] {
            if (loader.thumbnail_requests.load() != generation)
                return;  // a newer request came while this one waited: skip listing the folder
            (void)loader.load_thumbnails(missing, &loader.thumbnail_requests, generation, options);
        });
    });
}

}  // namespace te
