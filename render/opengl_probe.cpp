// render/opengl_probe.cpp: the OpenGL probe's thread.
#include "render/opengl_probe.h"

#include "foundation/error_log.h"
#include "platform/threads.h"
#include "render/canvas_surface.h"

#include <exception>

namespace render {

opengl_probe opengl_probe::start()
{
    // The context is made and destroyed on the probe's thread; the xcb
    // platform allows contexts on any thread, its display connection being
    // shared with the user-interface thread under Xlib's own locking.
    return opengl_probe(std::async(std::launch::async, [] {
        platform::set_thread_name("opengl probe");
        try {
            return canvas_surface::opengl_available();
        } catch (const std::exception& error) {
            te::log_line(std::string("opengl probe: ") + error.what());
            return false;
        }
    }).share());
}

opengl_probe opengl_probe::answered(bool available)
{
    std::promise<bool> answer;
    answer.set_value(available);
    return opengl_probe(answer.get_future().share());
}

}  // namespace render
