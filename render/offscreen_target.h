// render/offscreen_target.h: a canvas target without a window: an OpenGL 3.3
// core context on an offscreen surface with a framebuffer of a fixed size.
// For the probe, the GL tests and the frame benchmark, which draw a frame
// and read it back. Needs a QGuiApplication whose platform offers OpenGL
// (xcb on a display, Xvfb in tests). User-interface thread only.
#pragma once

#include "platform/result.h"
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

    // A target of width x height with its context current; a failure, with
    // its cause, when no such context can be made (ENODEV) or no
    // framebuffer of that size (ENOMEM).
    [[nodiscard]] static platform::result<std::unique_ptr<offscreen_target>> make(int width, int height);

    // Makes the context current and binds the framebuffer.
    void make_current();

    // A backend drawing into this target; fails as gl_backend::make.
    [[nodiscard]] platform::result<std::unique_ptr<gl_backend>> make_backend();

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
