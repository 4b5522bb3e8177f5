// shell/content_assembly.cpp: the parts of the main window's content made,
// joined, attached to the frame and stopped.
#include "shell/content_assembly.h"

#include "foundation/date.h"
#include "platform/user_folders.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/modal_release_wait.h"
#include "shell/search_auto_complete.h"
#include "shell/settings_values.h"
#include "shell/state_items_actions.h"
#include "ui/message_popup.h"
#include "views/media_view.h"

#include <QEvent>
#include <QObject>

namespace te {

namespace {

// What the search box's suggestions read of the browsing state.
class search_places final : public search_places_i {
public:
    // Reads all four, which outlive the object.
    search_places(view_state& state, const frame_navigation& navigation, const item_index_state& index,
                  const settings& values)
        : m_state(state), m_navigation(navigation), m_index(index), m_values(values)
    {
    }
    // Asked of the navigation panel on every call, so the suggestions hold no copy here that could
    // go stale; hidden and the index are read live in the same way.
    folder_weights root_folders() override { return m_navigation.root_folders(); }
    const item_index_state& index() override { return m_index; }
    std::string home_folder() override { return platform::home_folder(); }
    bool show_hidden() override { return m_values.hidden; }
    int this_year() override
    {
        // The conversion to a civil date can come back empty; the year is then 0 instead of a read
        // from an empty optional.
        const auto civil = date_t::now().to_civil();
        return civil ? civil->year : 0;
    }
    void queue_ui(std::function<void()> task) override { m_state.queue_ui(std::move(task)); }
    void queue_async(std::function<void()> task) override { m_state.queue_async(std::move(task)); }
    spell_checker& spelling() override { return m_state.spelling(); }
    const search_t& current_search() override { return m_state.navigation().search(); }
    bool navigate(const search_t& target) override { return m_state.navigation().navigate(target); }
    bool open_file(const file_path& file) override { return m_state.navigation().open_path(file); }

private:
    // The only one of the four not const: searches and files are opened, and tasks queued, through
    // it.
    view_state& m_state;
    const frame_navigation& m_navigation;
    const item_index_state& m_index;
    const settings& m_values;
};

// A key pressed in the render window: the media controls show again and
// stay for their idle time. Mouse input is noted by the frame, which
// counts a move that leaves the pointer where it was (one the toolkit made
// up) as none.
class input_notice final : public QObject {
public:
    explicit input_notice(view_state& state) : m_state(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A held key repeats as further KeyPress events, so it keeps restarting the idle time.
        if (event->type() == QEvent::KeyPress)
            m_state.note_input();
        // The base answer is false, so the key still reaches the render window: this filter only
        // watches.
        return QObject::eventFilter(watched, event);
    }

private:
    view_state& m_state;
};

}  // namespace

// Members are built in the order the header declares them, whatever the order written here.
// m_reactions comes first but is handed m_run, m_state, m_source, m_views, m_navigation and
// m_chrome, none of them built yet: its constructor may keep references to them but must not call
// them. m_places precedes m_suggestions, which is built on it.
content_assembly::content_assembly(frame_content::parts with, std::uint32_t seed)
    : m_context(with.context),
      m_values(with.values),
      m_reactions({with.context, with.values, with.volumes, m_run, m_state, m_source, m_views, m_navigation,
                   m_chrome}),
      m_run(with.context, with.values, std::move(with.data_folder), with.audio, with.volumes),
      m_thumbnails(m_run, with.values),
      m_state(with.context, with.values, m_reactions, m_run, m_run.player, m_run.clock, m_run, m_run.index, seed),
      m_source(m_state.selection(), m_state.navigation()),
      m_views({with.context, with.values, m_run, m_state, m_source, m_metrics, m_thumbnails, m_commands}),
      m_chrome({m_state, with.values, m_views, m_commands}),
      m_navigation({m_state, with.values, with.volumes, m_run, m_views, m_chrome, m_commands}),
      m_keys({m_state, with.values, m_run.clock, m_views, m_reactions, m_chrome, m_commands}),
      m_places(std::make_unique<search_places>(m_state, m_navigation, m_run.index, with.values)),
      m_suggestions(std::make_shared<search_auto_complete>(*m_places)),
      m_delegate({with.context, m_state, m_run, m_views, m_navigation, m_keys, m_reactions, m_chrome, m_source,
                  m_commands, m_suggestions})
{
    // The initialisers moved only data_folder out of the parts, so cache_folder is still whole
    // here.
    m_run.db.set_thumbnails_folder(std::move(with.cache_folder));
}

content_assembly::~content_assembly()
{
    m_run.stop();  // no worker may outlive the state it reads
}

void content_assembly::attach(app_frame& with)
{
    m_reactions.attach(with);
    m_chrome.attach(with);
    m_delegate.attach(with);
    // Owned here and shared by the grid and the viewer, which get it by reference; hence it is
    // made before either is told of it.
    m_actions = std::make_unique<state_items_actions>(m_state, m_values, with.render());
    m_views.items().set_actions(*m_actions);
    m_views.viewer().set_actions(*m_actions);
    m_input = std::make_unique<input_notice>(m_state);
    // Qt does not take ownership of a filter; destroying m_input also takes it off the render
    // window.
    with.render().installEventFilter(m_input.get());
    m_release_wait = std::make_unique<modal_release_wait>(m_context, &with);
    m_state.playback().set_release_wait(*m_release_wait);
    m_views.attach(with);
    m_navigation.attach(with);
    m_views.make_pages(with, page_requests());
    app_context& told = m_context;
    run_services& queue = m_run;
    // The message is queued, not shown at once: with a start argument that names nothing,
    // tell_missing returns and open_start_place goes on to the saved address or Pictures before
    // the box appears. The inner task copies the text, since the caller's string may be gone when
    // it runs; the frame is held by reference and must still exist then.
    m_delegate.set_notice([&told, &queue, &with](const std::string& text) {
        queue.ui_queue.enqueue([&told, &with, text] { ui::message_box(told, &with, app_frame::title, text); });
    });
}

frame_views::page_requests content_assembly::page_requests()
{
    frame_views::page_requests requests;
    // The requests capture this object and run long after the call, so the pages must not use them
    // once it is gone. Reopening does nothing when the current search has no selector, related
    // folder or term; the cloud accounts are refreshed either way.
    requests.page_left = [this] {
        m_delegate.reopen();
        m_reactions.refresh_cloud_accounts();
    };
    requests.request_indexing = [this] { m_reactions.request_indexing(); };
    return requests;
}

}  // namespace te
