// shell/frame_reactions.cpp: the main window's reactions to the browsing
// state.
#include "shell/frame_reactions.h"

#include "catalogue/item_loader.h"
#include "catalogue/item_snapshot.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/chrome_updates.h"
#include "shell/cloud_listing.h"
#include "shell/edit_content.h"
#include "shell/frame_navigation.h"
#include "shell/frame_views.h"
#include "shell/item_loader_work.h"
#include "shell/run_services.h"
#include "shell/settings_values.h"
#include "shell/state_items_source.h"
#include "shell/view_state.h"
#include "views/media_control.h"
#include "views/media_view.h"

#include <QApplication>

#include <algorithm>

namespace te {

namespace {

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

bool frame_reactions::toggle_full_screen()
{
    view_state& state = m_parts.state;
    window_status& window = state.window();
    const bool was = window.full_screen();
    window.set_full_screen(!was);
    if (!was)
        select_first_media_item();
    if (m_frame)
        (void)m_frame->set_full_screen(!was);
    const int target = was ? te::view_mode::items : te::view_mode::media;
    if (state.navigation().shown_view() != target)
        state.navigation().show_view(target);  // a view the frame lacks is never shown
    m_parts.chrome.apply_screen_saver();
    if (m_frame)
        m_frame->render().setFocus(Qt::OtherFocusReason);
    update_layout();
    return was;
}

void frame_reactions::select_first_media_item()
{
    selection_state& selection = m_parts.state.selection();
    const item_set& selected = selection.selected();
    const item_summary& listed = selection.summary();
    if (!selected.folders.empty() || !selected.files.empty() || listed.photos + listed.videos + listed.audio == 0)
        return;
    if (auto first = selection.next_item(nullptr, /*forward=*/true))
        selection.select(first, /*toggle=*/false, /*extend=*/false);
}

bool frame_reactions::prompt_unsaved_changes(const search_t&)
{
    return m_parts.views.keep_open_for_unsaved_changes();
}

void frame_reactions::focus_changed()
{
    frame_views& views = m_parts.views;
    if (views.editor_shown())
        views.editor().view().display_changed(true, false);
    // Keys move the focus anywhere in the list: the grid follows it.
    if (views.items_shown() && m_parts.state.selection().focus())
        views.items().scroll_into_view(*m_parts.state.selection().focus());
    m_parts.chrome.refresh_panel();
    // A balloon over the view may name the focus's neighbours (the large
    // view's arrows): the pointer rests, so it is made anew for the new focus.
    if (m_frame && m_frame->bubble_shown())
        m_frame->update_tooltip(true);
}

void frame_reactions::release_textures()
{
    m_parts.state.media().clear_elements();
    m_parts.views.items().release_offscreen_textures();
}

void frame_reactions::update_layout()
{
    m_parts.chrome.update_layout();
}

void frame_reactions::refresh_cloud_accounts()
{
    queue_cloud_listings(m_parts.values, m_parts.run.index, m_parts.run, [this] { cloud_items_listed(); });
}

void frame_reactions::cloud_items_listed()
{
    // Cloud items belong to searches that name no folder: such a search
    // is run again to show them; the panel's counts take them in too.
    navigation_state& navigation = m_parts.state.navigation();
    if (navigation.search().selectors.empty())
        navigation.reopen();
    m_parts.navigation.refresh();
}

void frame_reactions::fonts_changed()
{
    // The canvas first: it makes the text measures anew, which the frame's
    // windows then lay themselves out with.
    if (m_frame) {
        m_frame->render().canvas().fonts_changed();
        m_frame->fonts_changed();
    }
    update_layout();
}

void frame_reactions::display_changed(bool shown_item_changed, bool elements_changed)
{
    chrome_updates_i& chrome = m_parts.chrome;
    frame_views& views = m_parts.views;
    if (shown_item_changed)
        chrome.update_titles();
    chrome.update_toolbar();
    if (views.editor_shown())
        views.editor().view().display_changed(shown_item_changed, elements_changed);
    if (views.viewer_shown())
        views.viewer().display_changed(shown_item_changed, elements_changed);
    views.panel().refresh();
    chrome.apply_screen_saver();
    update_layout();
}

void frame_reactions::media_state_changed()
{
    m_parts.chrome.apply_screen_saver();
    update_layout();
}

bool frame_reactions::has_view(int mode) const
{
    return m_parts.views.has_view(mode);
}

void frame_reactions::view_changed(int mode)
{
    // The view first: the panel lists the links of the shown page.
    if (m_frame)
        m_parts.views.switch_view(mode, [this] { m_parts.chrome.update_layout(); });
    m_parts.navigation.follow_view(mode);
    m_parts.chrome.update_titles();
    m_parts.views.panel().refresh();  // the media-tools icon shows only in the viewer
    m_parts.chrome.apply_screen_saver();
    update_layout();
}

void frame_reactions::invalidate_layout()
{
    update_layout();
}

void frame_reactions::items_changed(const search_t& shown, bool reset)
{
    std::vector<folder_path> folders = shown_folders(shown);
    m_parts.source.set_missing(first_missing(folders));
    if (app_frame* frame = m_frame) {
        m_parts.chrome.update_titles();
        std::vector<folder_path> watched = frame->watched_folders();
        std::sort(watched.begin(), watched.end());
        std::sort(folders.begin(), folders.end());
        frame->items_changed(folders, /*folders_changed=*/folders != watched);
    }
    if (m_parts.views.items_shown())
        m_parts.views.items().items_changed(reset);
    m_parts.navigation.refresh();
    refresh_shown_items();
    update_layout();
    m_parts.chrome.update_toolbar();
}

void frame_reactions::refresh_shown_items()
{
    item_loader& loader = m_parts.run.loader;
    const std::uint32_t generation = ++loader.refresh_requests;
    // The job reads snapshots: the shown items change here meanwhile.
    m_parts.run.queue_async([&loader, shown = snapshots_of(m_parts.state.selection().items(), snapshot_values::preserved),
                             folders = index_folders(), generation, hidden = m_parts.values.hidden.load()] {
        if (loader.refresh_requests.load() != generation)
            return;  // newer items were shown while this request waited
        loader.refresh_items(folders, shown, &loader.refresh_requests, generation, hidden);
    });
}

void frame_reactions::selection_changed()
{
    m_parts.chrome.refresh_panel();
}

void frame_reactions::tooltip_changed()
{
    if (m_frame)
        m_frame->update_tooltip(true);
}

void frame_reactions::sort_changed()
{
    update_layout();
}

void frame_reactions::request_indexing()
{
    m_parts.context.events.indexing_request.set();
}

folder_weights frame_reactions::root_folders() const
{
    return m_parts.navigation.root_folders();
}

te::index_folders frame_reactions::index_folders()
{
    return index_folders_of(m_parts.values, m_parts.volumes);
}

int frame_reactions::navigation_section() const
{
    return m_parts.navigation.section();
}

void frame_reactions::show_navigation_section(int section)
{
    m_parts.navigation.show_section(section);
}

void frame_reactions::beep()
{
    QApplication::beep();
}

}  // namespace te
