// shell/frame_views.cpp: the main window's views and the switch between
// them.
#include "shell/frame_views.h"

#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/command_slot.h"
#include "shell/edit_content.h"
#include "shell/product_site.h"
#include "shell/run_services.h"
#include "shell/self_tests.h"
#include "shell/service_identifiers.h"
#include "shell/settings_page_services.h"
#include "shell/state_media_panel.h"
#include "shell/view_state.h"
#include "shell/window_commands.h"
#include "ui/control_host.h"
#include "views/about_view.h"
#include "views/media_control.h"
#include "views/media_view.h"
#include "views/settings_view.h"

namespace te {

frame_views::frame_views(parts with)
    : m_parts(with),
      m_items(with.state, with.source, with.metrics, with.thumbnails),
      m_edit(std::make_unique<edit_content>(with.state, with.values)),
      m_tests(self_test_available() ? make_test_view(with.state) : nullptr)
{
    m_items.add_indexing_bar(with.context.jobs, with.run.loader.progress());
    const command_slot& commands = with.commands;
    m_panel_host = std::make_unique<state_media_panel>(with.state, with.values, with.run,
                                                       [&commands] { return commands.get(); });
    m_panel = std::make_unique<media_control>(with.state, *m_panel_host);
    m_viewer = std::make_unique<media_view>(with.state, *m_panel);
    m_items.set_media_control(m_panel.get());
}

frame_views::~frame_views() = default;

void frame_views::attach(app_frame& frame)
{
    m_frame = &frame;
    m_edit->attach(frame);
    frame.set_edit_panel(m_edit->panel());
}

void frame_views::make_pages(app_frame& frame, page_requests requests)
{
    m_page_services = std::make_unique<settings_page_services>(settings_page_services::parts{
        m_parts.values, m_parts.run, std::move(requests.page_left), std::move(requests.request_indexing),
        [&frame] { return static_cast<QWidget*>(&frame); }, m_parts.state.spelling(), m_parts.state.context()});
    const product_site site = read_product_site(service_identifiers_path());
    m_about = std::make_unique<about_view>(m_parts.state, &frame, site);
    m_settings_page = std::make_unique<settings_view>(m_parts.state, &frame, *m_page_services, site);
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

bool frame_views::shows(int mode) const
{
    const int page = mode == te::view_mode::about || mode == te::view_mode::settings ? mode : 0;
    return (mode == te::view_mode::items) == m_items_active && (mode == te::view_mode::media) == m_viewer_active &&
           (mode == te::view_mode::edit) == m_edit_active &&
           (mode == te::view_mode::tests && m_tests) == m_tests_active && page == m_page_mode;
}

void frame_views::mark_shown(int mode)
{
    m_items_active = mode == te::view_mode::items;
    m_viewer_active = mode == te::view_mode::media;
    m_edit_active = mode == te::view_mode::edit;
    m_tests_active = mode == te::view_mode::tests && m_tests;
    m_page_mode = mode == te::view_mode::about || mode == te::view_mode::settings ? mode : 0;
}

void frame_views::switch_view(int mode, const std::function<void()>& lay_out)
{
    if (shows(mode)) {
        if (m_edit_active)
            m_edit->view().view_changed(mode);
        return;
    }
    // A page leaving with the keyboard hands it to the render window;
    // hiding the page would pass it to the next widget of the tab order
    // (the navigation panel's tabs).
    const page_view* page = active_page();
    const QWidget* host = page ? page->page() : nullptr;
    const QWidget* keys = m_frame->focusWidget();
    const bool page_had_keys = host && keys && (keys == host || host->isAncestorOf(keys));
    if (view_base* old = active_view())
        old->deactivate();
    m_frame->render().set_view(nullptr);
    mark_shown(mode);
    // The frame places the render window for the new mode before the view
    // takes its rectangle.
    lay_out();
    activate_shown(page_had_keys);
    if (window_commands_i* commands = m_parts.commands.get())
        commands->view_changed(active_view());
}

void frame_views::activate_shown(bool page_had_keys)
{
    view_base* now = active_view();
    if (!now)
        return;
    render::render_window& render = m_frame->render();
    if (now->uses_render_window()) {
        render.set_view(&now->window_view());
        if (page_had_keys)
            render.setFocus(Qt::OtherFocusReason);
    }
    now->set_focus(render.hasFocus());
    now->activate(m_frame->placed().render.rect);
    // Back in the grid, the item the viewer stepped to is in sight.
    if (m_items_active && m_parts.state.selection().focus())
        m_items.scroll_into_view(*m_parts.state.selection().focus());
    m_parts.state.aim_fade(view_fade::items, 255);
}

bool frame_views::keep_open_for_unsaved_changes()
{
    if (m_edit_active)
        return m_edit->view().prompt_unsaved_changes();
    return m_items_active && m_items.prompt_unsaved_changes();
}

}  // namespace te
