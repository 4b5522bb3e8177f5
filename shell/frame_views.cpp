// shell/frame_views.cpp: the main window's views and the switch between
// them.
#include "shell/frame_views.h"

#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/edit_content.h"
#include "shell/frame_context.h"
#include "shell/product_site.h"
#include "shell/self_tests.h"
#include "shell/service_identifiers.h"
#include "shell/settings_page_services.h"
#include "shell/state_media_panel.h"
#include "shell/window_commands.h"
#include "ui/control_host.h"
#include "views/about_view.h"
#include "views/media_control.h"
#include "views/media_view.h"
#include "views/settings_view.h"

namespace te {

frame_views::frame_views(frame_context& parts)
    : m_parts(parts),
      m_items(parts.state, *parts.source, parts.metrics, parts.thumbnails),
      m_edit(std::make_unique<edit_content>(parts.state, parts.values)),
      m_tests(self_test_available() ? make_test_view(parts.state) : nullptr)
{
    m_items.add_indexing_bar(parts.context.jobs, parts.run.loader.progress());
    m_panel_host = std::make_unique<state_media_panel>(parts.state, parts.values, parts.run,
                                                       [&parts] { return parts.commands; });
    m_panel = std::make_unique<media_control>(parts.state, *m_panel_host);
    m_viewer = std::make_unique<media_view>(parts.state, *m_panel);
    m_items.set_media_control(m_panel.get());
}

frame_views::~frame_views() = default;

void frame_views::attach(app_frame& frame)
{
    m_edit->attach(frame);
    frame.set_edit_panel(m_edit->panel());
}

void frame_views::make_pages(app_frame& frame)
{
    frame_context& parts = m_parts;
    m_page_services = std::make_unique<settings_page_services>(settings_page_services::parts{
        parts.values, parts.run,
        [&parts] {
            parts.hooks.reopen();
            parts.reactions.refresh_cloud_accounts();
        },
        [&parts] { parts.reactions.request_indexing(); }, [&frame] { return static_cast<QWidget*>(&frame); },
        parts.state.spelling(), parts.state.context()});
    const product_site site = read_product_site(service_identifiers_path());
    m_about = std::make_unique<about_view>(parts.state, &frame, site);
    m_settings_page = std::make_unique<settings_view>(parts.state, &frame, *m_page_services, site);
}

bool frame_views::has_view(int mode) const
{
    return mode == te::view_mode::items || mode == te::view_mode::media || mode == te::view_mode::edit ||
           mode == te::view_mode::about || mode == te::view_mode::settings ||
           (mode == te::view_mode::tests && m_tests);
}

view_base* frame_views::active_view()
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

page_view* frame_views::active_page() const
{
    if (m_page_mode == te::view_mode::about)
        return m_about.get();
    if (m_page_mode == te::view_mode::settings)
        return m_settings_page.get();
    return nullptr;
}

void frame_views::switch_view(int mode)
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
    app_frame& frame = *m_parts.frame;
    render::render_window& render = frame.render();
    // A page leaving with the keyboard hands it to the render window;
    // hiding the page would pass it to the next widget of the tab order
    // (the navigation panel's tabs).
    const page_view* page = active_page();
    const QWidget* host = page ? page->page() : nullptr;
    const QWidget* keys = frame.focusWidget();
    const bool page_had_keys = host && keys && (keys == host || host->isAncestorOf(keys));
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
    m_parts.hooks.update_layout();
    if (view_base* now = active_view()) {
        if (now->uses_render_window()) {
            render.set_view(&now->window_view());
            if (page_had_keys)
                render.setFocus(Qt::OtherFocusReason);
        }
        now->set_focus(render.hasFocus());
        now->activate(frame.placed().render.rect);
        // Back in the grid, the item the viewer stepped to is in sight.
        if (m_items_active && m_parts.state.selection().focus())
            m_items.scroll_into_view(*m_parts.state.selection().focus());
        m_parts.state.aim_fade(view_fade::items, 255);
    }
    if (m_parts.commands)
        m_parts.commands->view_changed(active_view());
}

bool frame_views::keep_open_for_unsaved_changes()
{
    if (m_edit_active)
        return m_edit->view().prompt_unsaved_changes();
    return m_items_active && m_items.prompt_unsaved_changes();
}

}  // namespace te
