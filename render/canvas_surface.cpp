// render/canvas_surface.cpp: the render window's OpenGL window.
#include "render/canvas_surface.h"

#include "render/render_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWidget>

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

canvas_surface::canvas_surface(render_window& owner)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), m_owner(owner)
{
    setFormat(canvas_format());
    // Pointer events fall through to the container (and from it to the
    // render window); the keyboard stays with the render window.
    setFlag(Qt::WindowTransparentForInput);
    setFlag(Qt::WindowDoesNotAcceptFocus);
    // The container takes the window as its child; the render window
    // deletes the window itself (its destructor needs the window's
    // surface), and the container, its child, after it.
    m_container = QWidget::createWindowContainer(this, &owner);
    // The container stays alien and the surface becomes a child window of
    // the top-level's, placed over the render window. A native window of the
    // render window's own would be stacked over the surface and hide it:
    // when another child of the top-level takes a native window (the search
    // box's list), its siblings must stay alien, as Qt otherwise makes them.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    m_container->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_container->setFocusPolicy(Qt::NoFocus);
    m_container->setMouseTracking(true);
}

canvas_surface::~canvas_surface()
{
    if (isValid()) {
        makeCurrent();
        m_owner.canvas().release_device();
        doneCurrent();
    }
    // The context goes with the window: none of this thread's must stay
    // current through a pointer to it.
    if (QOpenGLContext* current = QOpenGLContext::currentContext(); current && current == context())
        current->doneCurrent();
}

bool canvas_surface::event(QEvent* event)
{
    // A paint of a window whose native window is gone would make its
    // context current on nothing and draw through a stale current context.
    const bool paint = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest ||
                       event->type() == QEvent::Paint;
    if (paint && handle() == nullptr)
        return true;
    return QOpenGLWindow::event(event);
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

QImage canvas_surface::grab_frame()
{
    if (!isValid())
        return {};
    makeCurrent();
    paintGL();
    QImage frame = grabFramebuffer();
    doneCurrent();
    return frame;
}

void canvas_surface::initializeGL()
{
    m_owner.create_device();
}

void canvas_surface::resizeGL(int, int)
{
    m_owner.resize_canvas(width(), height(), devicePixelRatio());
}

void canvas_surface::paintGL()
{
    if (m_owner.draws_with_gpu()) {
        // The window may have moved to a screen of another pixel ratio.
        m_owner.resize_canvas(width(), height(), devicePixelRatio());
        m_owner.paint_frame();
        return;
    }
    QPainter painter(this);
    paint_without_gl(painter, size());
}

}  // namespace render
