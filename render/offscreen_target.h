// render/offscreen_target.h: a canvas target without a window: an OpenGL 3.3
// core context on an offscreen surface with a framebuffer of a fixed size.
// For the probe, the GL tests and the frame benchmark, which draw a frame
// and read it back. The framebuffer holds its pixels blue first, 8 bits a
// channel, as a window's buffer does on X: llvmpipe chooses how it draws by
// that format (its 8-bit linear path draws only into such a buffer), so
// the frames drawn here take the paths the window's frames take.
// Needs a QGuiApplication whose platform offers OpenGL (xcb on a display,
// Xvfb in tests). User-interface thread only.
#pragma once

#include "platform/result.h"
#include "render/gl_backend.h"

#include <QImage>

#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;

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
    // Makes the framebuffer and its texture of width x height; false when
    // the GL refuses them.
    [[nodiscard]] bool make_framebuffer(int width, int height);

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    unsigned m_framebuffer = 0;  // GL names; 0: none
    unsigned m_texture = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace render
