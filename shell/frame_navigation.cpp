// shell/frame_navigation.cpp: the navigation panel and its strip, filled
// from the browsing state, the index, the settings and the drives.
#include "shell/frame_navigation.h"

#include "foundation/date.h"
#include "platform/removable_volumes.h"
#include "platform/user_folders.h"
#include "shell/app_frame.h"
#include "shell/chrome_updates.h"
#include "shell/command_slot.h"
#include "shell/frame_views.h"
#include "shell/run_services.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "shell/window_commands.h"
#include "views/nav_status_bar.h"
#include "views/navigation_panel.h"

#include <QStorageInfo>

namespace te {

namespace {

// The bytes in use on the volume mounted at `root`; 0 when unknown.
std::uint64_t used_bytes(const std::string& root)
{
    const QStorageInfo storage(QString::fromStdString(root));
    // The difference is cast to an unsigned type, so a total below the free count would wrap to a
    // huge number; it yields 0 instead.
    if (!storage.isValid() || storage.bytesTotal() < storage.bytesFree())
        return 0;
    return static_cast<std::uint64_t>(storage.bytesTotal() - storage.bytesFree());
}

}  // namespace

// The panel and the strip are not deleted here, as both are children of the frame.
frame_navigation::~frame_navigation() = default;

// The hooks capture this object and references held in its parts, so they must not be called after
// it is gone. The panel is made before the strip is refreshed because the strip shows the panel's
// kind. The mode stays at -1, so the first follow_view fills the panel.
void frame_navigation::attach(app_frame& frame)
{
    view_state& state = m_parts.state;
    navigation_panel::hooks panel;
    panel.inputs = [this] { return inputs_now(); };
    panel.current = [&state] { return state.navigation().search(); };
    panel.open = [&state](const search_t& target) { (void)state.navigation().navigate(target); };
    panel.queue_async = [&state](std::function<void()> task) { state.queue_async(std::move(task)); };
    panel.queue_ui = [&state](std::function<void()> task) { state.queue_ui(std::move(task)); };
    // Runs on a worker. The lock covers only the copy of the pointer, not the index query, so a
    // refill never waits for a count. The copy also keeps the old folders alive if inputs_now
    // replaces them meanwhile.
    panel.count = [this](const search_t& search) {
        std::shared_ptr<const te::index_folders> scope;
        {
            const std::lock_guard hold(m_counted_lock);
            scope = m_counted_folders;
        }
        return m_parts.run.index.summary_of(search, scope.get());
    };
    panel.links = [&views = m_parts.views] {
        view_base* shown = views.active_view();
        return shown ? shown->navigation_links() : std::vector<navigation_link>{};
    };
    m_panel = new navigation_panel(&frame, std::move(panel));
    // The strip's buttons are window commands ("nav_command").
    m_strip = new nav_status_bar(&frame, [&commands = m_parts.commands](int command) {
        // The commands are looked up at each press, not when the strip is made, so the slot may be
        // filled later; a press while it is empty does nothing.
        if (window_commands_i* target = commands.get())
            (void)target->invoke(command);
    });
    m_strip->refresh(m_panel->kind(), false);
    frame.set_navigation(m_panel, m_strip);
}

navigation_inputs frame_navigation::inputs_now() const
{
    navigation_inputs in;
    auto folders = std::make_shared<const te::index_folders>(index_folders_of(m_parts.values, m_parts.volumes));
    for (const folder_path& folder : folders->included)
        in.index_folders.push_back(folder);
    {
        const std::lock_guard hold(m_counted_lock);
        // The move comes after the loop above, which still reads the folders. From here on the set
        // is shared with the counts and is const, so a later fill swaps in a new set and leaves
        // this one unchanged.
        m_counted_folders = std::move(folders);
    }
    in.drives.push_back({"/", "", used_bytes("/")});
    for (const platform::removable_volume& volume : m_parts.volumes.list())
        in.drives.push_back({volume.root, volume.label, used_bytes(volume.root)});
    const settings::texts texts = m_parts.values.texts_snapshot();
    in.favourite_titles = texts.favourite_titles;
    in.favourite_paths = texts.favourite_paths;
    in.favourite_tags = texts.favourite_tags;
    const auto civil = date_t::now().to_civil();
    // If the current date cannot be converted, the year is 0 and the month 1, so the month stays a
    // valid one.
    in.year = civil ? civil->year : 0;
    in.month = civil ? civil->month : 1;
    // Holds a reference to the index, so the inputs must not be used after the run services end.
    in.value_counts = [&index = m_parts.run.index](const char* key_name) { return index.value_counts_of(key_name); };
    return in;
}

// Gathers every source first, then has add_root_folders weigh them in one call. The shown search
// and the visited ones are passed by address, not copied, and are used up before this returns.
folder_weights frame_navigation::root_folders() const
{
    const navigation_state& navigation = m_parts.state.navigation();
    const settings& values = m_parts.values;
    root_sources sources;
    sources.search = &navigation.search();
    sources.drives.push_back(folder_path("/"));
    for (const platform::removable_volume& volume : m_parts.volumes.list())
        sources.drives.push_back(folder_path(volume.root));
    sources.user_folders.push_back(folder_path(platform::home_folder()));
    for (const platform::user_folder which :
         {platform::user_folder::desktop, platform::user_folder::pictures, platform::user_folder::documents,
          platform::user_folder::music, platform::user_folder::videos, platform::user_folder::downloads})
        sources.user_folders.push_back(folder_path(platform::user_folder_path(which)));
    // Worked out from the settings and volumes anew, not taken from the set kept for the counts,
    // so this works before the panel's first fill and leaves the counts' scope alone.
    for (const folder_path& folder : index_folders_of(values, m_parts.volumes).included)
        sources.index_folders.push_back(folder);
    sources.recent = m_parts.state.recents().recent_folders.entries();
    for (const history_entry& entry : navigation.history().entries())
        sources.history.push_back(&entry.search);
    const settings::texts texts = values.texts_snapshot();
    sources.kept = {folder_path(texts.out_folder), folder_path(texts.import_dest_path)};
    sources.show_hidden = values.hidden;
    folder_weights weights;
    add_root_folders(sources, weights);
    return weights;
}

// Does nothing before attach, since frame_reactions calls it on changed items without asking
// whether a panel exists.
void frame_navigation::refresh()
{
    if (!m_panel)
        return;
    m_panel->update_current();
    m_panel->refresh_summaries();
}

void frame_navigation::repopulate()
{
    if (!m_panel)
        return;
    m_panel->populate(m_parts.state.navigation().shown_view());
    // Comes after the fill, which may change the panel's kind, so that the strip checks the
    // matching button.
    m_strip->refresh(m_panel->kind(), false);
    m_parts.chrome.update_layout();
}

// Skips the refill when the mode is the one last followed, so repeated calls cost nothing. Before
// attach the mode is not recorded, and the first call afterwards still fills the panel. Unlike
// repopulate it asks for no layout; frame_reactions::view_changed does that once at its end.
void frame_navigation::follow_view(int mode)
{
    if (!m_panel || mode == m_mode)
        return;
    m_mode = mode;
    m_panel->populate(mode);
    m_strip->refresh(m_panel->kind(), false);
}

int frame_navigation::section() const
{
    return m_panel ? static_cast<int>(m_panel->kind()) : 0;
}

void frame_navigation::show_section(int section)
{
    // The range is checked before the cast below, so a number outside folders to tags never
    // becomes a navigation_kind. The test relies on those two being the lowest and highest
    // sections.
    if (!m_panel || section < static_cast<int>(navigation_kind::folders)
        || section > static_cast<int>(navigation_kind::tags))
        return;
    m_panel->populate(m_parts.state.navigation().shown_view(), static_cast<navigation_kind>(section));
    m_strip->refresh(m_panel->kind(), false);
    m_parts.chrome.update_layout();
}

}  // namespace te
