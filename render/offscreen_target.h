// render/offscreen_target.h: a canvas target without a window: an OpenGL 3.3
// core context on an offscreen surface with a framebuffer of a fixed size.
// For the probe, the GL tests and the frame benchmark, which draw a frame
// and read it back. Needs a QGuiApplication whose platform offers OpenGL
// (xcb on a display, Xvfb in tests). User-interface thread only.
#pragma once

#include "render/gl_backend.h"

#include <QImage>

#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

namespace render {

class offscreen_target {
public:
    ~offscreen_target();

    // A target of width x height with its context current; null when no
    // such context can be made (`error` says why).
    static std::unique_ptr<offscreen_target> make(int width, int height, std::string& error);

    // Makes the context current and binds the framebuffer.
    void make_current();

    // A backend drawing into this target; null on failure (`error` set).
    std::unique_ptr<gl_backend> make_backend(std::string& error);

    // The framebuffer's pixels, top row first. Waits for the GPU.
    QImage read_back();

    // Waits until the GPU has drawn every command sent so far.
    void finish();

private:
    offscreen_target() = default;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
};

}  // namespace render
