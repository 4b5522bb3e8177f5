// render/canvas_surface.cpp: the render window's OpenGL widget.
#include "render/canvas_surface.h"

#include "render/render_window.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>

namespace render {
namespace {

QSurfaceFormat canvas_format()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    return format;
}

}  // namespace

canvas_surface::canvas_surface(render_window& owner) : QOpenGLWidget(&owner), m_owner(owner)
{
    setFormat(canvas_format());
    // The surface keeps its last frame, so that a paint may redraw only
    // the part that changed (render_window::request_frame(area)).
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

canvas_surface::~canvas_surface()
{
    makeCurrent();
    m_owner.canvas().release_device();
    doneCurrent();
}

bool canvas_surface::opengl_available()
{
    QOpenGLContext probe;
    probe.setFormat(canvas_format());
    if (!probe.create())
        return false;
    const auto [major, minor] = probe.format().version();
    return major > 3 || (major == 3 && minor >= 3);
}

void canvas_surface::initializeGL()
{
    m_owner.create_device();
}

void canvas_surface::resizeGL(int width, int height)
{
    m_owner.resize_canvas(width, height, devicePixelRatioF());
}

void canvas_surface::paintGL()
{
    if (m_owner.draws_with_gpu()) {
        // The window may have moved to a screen of another pixel ratio.
        m_owner.resize_canvas(width(), height(), devicePixelRatioF());
        m_owner.paint_frame();
        return;
    }
    QPainter painter(this);
    paint_without_gl(painter, size());
}

}  // namespace render
