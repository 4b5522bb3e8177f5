// shell/frame_content.cpp: the main window's content, its parts handed out.
#include "shell/frame_content.h"

#include "shell/content_assembly.h"
#include "shell/window_commands.h"
#include "views/about_view.h"
#include "views/media_view.h"
#include "views/settings_view.h"

namespace te {

// Hands out the parts of one content_assembly, which this object owns and which does the work
// behind nearly all of these calls. Accessors return references or pointers into the assembly, so
// none may be used after this object is gone. The logic kept here is the binding of the views' own
// key maps when commands are set, and the choice between opening an argument and telling the user
// that it is missing.
frame_content::frame_content(parts with, std::uint32_t seed)
    : m_parts(std::make_unique<content_assembly>(std::move(with), seed))
{
}

frame_content::~frame_content() = default;

void frame_content::attach(app_frame& frame)
{
    m_parts->attach(frame);
}

void frame_content::set_commands(window_commands_i* commands)
{
    // Passed on before the null test, so that unsetting the commands reaches the assembly too.
    m_parts->set_commands(commands);
    if (!commands)
        return;
    frame_views& views = m_parts->views();
    commands->bind_view('M', views.viewer());
    if (views.tests())
        commands->bind_view('T', *views.tests());
    // Both pages are null until attach has run, so commands set earlier get no maps for 'A' and
    // 'S'.
    if (views.about_page() && views.settings_page()) {
        commands->bind_view('A', *views.about_page());
        commands->bind_view('S', *views.settings_page());
    }
    // The commands learn of the view already active, as they were not there when it was switched
    // to.
    commands->view_changed(views.active_view());
}

frame_delegate& frame_content::delegate()
{
    return m_parts->delegate();
}

state_strategy& frame_content::reactions()
{
    return m_parts->reactions();
}

thumbnail_requests_i& frame_content::thumbnails()
{
    return m_parts->thumbnails();
}

run_services& frame_content::run()
{
    return m_parts->run();
}

view_state& frame_content::state()
{
    return m_parts->state();
}

items_view& frame_content::items()
{
    return m_parts->views().items();
}

bool frame_content::items_shown() const
{
    return m_parts->views().items_shown();
}

edit_content& frame_content::editor()
{
    return m_parts->views().editor();
}

about_view* frame_content::about_page() const
{
    return m_parts->views().about_page();
}

settings_view* frame_content::settings_page() const
{
    return m_parts->views().settings_page();
}

media_view& frame_content::viewer()
{
    return m_parts->views().viewer();
}

media_control& frame_content::panel()
{
    return m_parts->views().panel();
}

bool frame_content::viewer_shown() const
{
    return m_parts->views().viewer_shown();
}

navigation_panel* frame_content::navigation() const
{
    return m_parts->navigation().panel();
}

nav_status_bar* frame_content::navigation_strip() const
{
    return m_parts->navigation().strip();
}

std::string frame_content::empty_text() const
{
    return m_parts->source().empty_text();
}

bool frame_content::open_argument(const std::string& argument)
{
    return m_parts->delegate().open_argument(argument);
}

void frame_content::open_or_tell(const std::string& argument)
{
    // An empty argument is dropped silently; only a non-empty one that fails to open is reported.
    if (!argument.empty() && !open_argument(argument))
        m_parts->delegate().tell_missing(argument);
}

void frame_content::set_notice(std::function<void(const std::string& text)> notice)
{
    m_parts->delegate().set_notice(std::move(notice));
}

}  // namespace te
