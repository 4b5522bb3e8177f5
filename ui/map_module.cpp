// ui/map_module.cpp: the page maker that loads the map module on first use.
#include "ui/map_module.h"

#include "foundation/error_log.h"
#include "platform/file_system.h"
#include "web/map_scripts.h"

#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

// Qt GUI's setter of its global share context (exported; declared in Qt's
// private headers, as Qt WebEngine uses it).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace ui {
namespace {

// Qt WebEngine composites its pages through OpenGL contexts shared with
// Qt's global share context. Asked for at start (Qt::AA_ShareOpenGLContexts),
// Qt makes that context on every start, before the first window, at a cost
// of about 0.1 s on a software driver; made here, before the engine loads,
// only a start that shows a map pays for it. Kept for the life of the
// program. Should the driver refuse a context, the engine draws without
// OpenGL.
void make_global_share_context()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* shared = new QOpenGLContext;
    shared->setFormat(QSurfaceFormat::defaultFormat());
    if (!shared->create()) {
        delete shared;
        te::log_line("the map's shared OpenGL context could not be made; the map draws without OpenGL");
        return;
    }
    qt_gl_set_global_share_context(shared);
}

// True when the web engine's sandbox is turned off for this run by one of
// Qt WebEngine's own switches.
bool web_sandbox_turned_off()
{
    if (std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr)
        return true;
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return flags != nullptr && std::string_view(flags).find("--no-sandbox") != std::string_view::npos;
}

}  // namespace

std::vector<std::string> map_module_paths(const std::string& program_folder)
{
    return {program_folder + "/../lib/tessavorin/modules/" + map_module_file_name,
            program_folder + "/" + map_module_file_name};
}

map_module_entry map_module::load_entry()
{
    if (m_tried)
        return m_entry;
    m_tried = true;
    // The engine ends the whole program when it starts as root with its
    // sandbox on; the map then shows its fallback text instead.
    if (platform::running_as_root() && !web_sandbox_turned_off()) {
        te::log_line("the map is not shown to the root user: its web engine does not run as root with its sandbox on");
        return nullptr;
    }
    bool found = false;
    for (const std::string& path : m_paths) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        found = true;
        // Never unloaded: its pages and the engine live as long as the program.
        QLibrary library(QString::fromStdString(path));
        make_global_share_context();
        if (!library.load()) {
            te::log_line("the map module could not be loaded: " + library.errorString().toStdString());
            continue;
        }
        m_entry = reinterpret_cast<map_module_entry>(library.resolve(map_module_entry_name));
        if (m_entry)
            return m_entry;
        te::log_line("the map module has no entry: " + path);
    }
    if (!found)
        te::log_line("the map module is not installed; maps show their fallback text");
    return nullptr;
}

std::unique_ptr<map_page_i> map_module::make(QWidget* parent, const te::map_service& service)
{
    const map_module_entry make_page = load_entry();
    if (!make_page)
        return nullptr;
    return std::unique_ptr<map_page_i>(make_page(parent, te::map_library_script(service), service.script_address));
}

}  // namespace ui
