// render/offscreen_target.cpp: an offscreen OpenGL 3.3 core framebuffer.
#include "render/offscreen_target.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cerrno>

namespace render {

offscreen_target::~offscreen_target()
{
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    m_framebuffer.reset();
    if (m_context)
        m_context->doneCurrent();
}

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
    target->m_surface->setFormat(target->m_context->format());
    target->m_surface->create();
    if (!target->m_context->makeCurrent(target->m_surface.get()))
        return outcome::failure(ENODEV, "gl: the offscreen context cannot be made current");
    target->m_framebuffer = std::make_unique<QOpenGLFramebufferObject>(width, height);
    if (!target->m_framebuffer->isValid())
        return outcome::failure(ENOMEM, "gl: no framebuffer of that size");
    target->m_framebuffer->bind();
    return target;
}

void offscreen_target::make_current()
{
    m_context->makeCurrent(m_surface.get());
    m_framebuffer->bind();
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
    return m_framebuffer->toImage(/*flipped=*/true).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace render
