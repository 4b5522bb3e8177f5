// render/offscreen_target.cpp: an offscreen OpenGL 3.3 core framebuffer.
#include "render/offscreen_target.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cerrno>

namespace render {

// Renders without a window by pairing an OpenGL context with an offscreen surface and drawing into
// a framebuffer backed by one texture. The factory builds context, surface and framebuffer in that
// order and returns the target only once the framebuffer is complete. Reading back makes the
// context current itself, while waiting for the GPU relies on the caller having done so. Teardown
// deletes the GL names while the context is current, before the members that own context and
// surface go.
offscreen_target::~offscreen_target()
{
    if (!m_context)
        return;
    if (m_surface && m_context->makeCurrent(m_surface.get())) {
        QOpenGLFunctions& gl = *m_context->functions();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (m_framebuffer != 0)
            gl.glDeleteFramebuffers(1, &m_framebuffer);
        if (m_texture != 0)
            gl.glDeleteTextures(1, &m_texture);
    }
    m_context->doneCurrent();
}

// Each failure return destroys the half-built target; the destructor accepts a missing surface and
// names still 0.
platform::result<std::unique_ptr<offscreen_target>> offscreen_target::make(int width, int height)
{
    using outcome = platform::result<std::unique_ptr<offscreen_target>>;
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);

    std::unique_ptr<offscreen_target> target(new offscreen_target);
    target->m_context = std::make_unique<QOpenGLContext>();
    target->m_context->setFormat(format);
    if (!target->m_context->create())
        return outcome::failure(ENODEV, "gl: no OpenGL 3.3 core context can be made on this display");
    target->m_surface = std::make_unique<QOffscreenSurface>();
    // The surface takes the format the context actually got, which can differ from the one
    // requested, because makeCurrent needs the two to be compatible.
    target->m_surface->setFormat(target->m_context->format());
    target->m_surface->create();
    if (!target->m_context->makeCurrent(target->m_surface.get()))
        return outcome::failure(ENODEV, "gl: the offscreen context cannot be made current");
    if (width <= 0 || height <= 0 || !target->make_framebuffer(width, height))
        return outcome::failure(ENOMEM, "gl: no framebuffer of that size");
    return target;
}

bool offscreen_target::make_framebuffer(int width, int height)
{
    QOpenGLFunctions& gl = *m_context->functions();
    // Each call returns and clears one recorded error, so the check after glTexImage2D sees only
    // errors raised from here on.
    while (gl.glGetError() != GL_NO_ERROR) {
        // errors left from before are not this target's
    }
    gl.glGenTextures(1, &m_texture);
    gl.glBindTexture(GL_TEXTURE_2D, m_texture);
    // The default minifying filter expects mipmaps, and this texture has only level 0.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unsized with blue-first texels: the driver keeps that order (see the
    // header); a sized GL_RGBA8 would be red first.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (gl.glGetError() != GL_NO_ERROR)
        return false;
    gl.glGenFramebuffers(1, &m_framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // The size is stored only on success; read_back dimensions its image from it.
    m_width = width;
    m_height = height;
    return true;
}

void offscreen_target::make_current()
{
    m_context->makeCurrent(m_surface.get());
    m_context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
}

platform::result<std::unique_ptr<gl_backend>> offscreen_target::make_backend()
{
    make_current();
    return gl_backend::make();
}

void offscreen_target::finish()
{
    m_context->functions()->glFinish();
}

QImage offscreen_target::read_back()
{
    make_current();
    QOpenGLFunctions& gl = *m_context->functions();
    // Four bytes a pixel make both GL's packed rows and QImage's rows multiples of 4: a width of 3
    // gives 12 bytes in each, without padding.
    QImage rows(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Blue, green, red, alpha in memory: QImage's 32-bit ARGB on a
    // little-endian machine. GL gives the bottom row first.
    gl.glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, rows.bits());
    return rows.mirrored().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace render
