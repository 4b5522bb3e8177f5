// render/canvas_surface.h: the OpenGL surface of the render window: a
// native child window (a QOpenGLWindow in a window container) that fills
// the render window and hands context creation, resizes and paints to it.
// Each paint draws a whole frame straight into the window's own buffer, so
// the top-level window composes nothing: a video's picture is drawn once
// per frame, not drawn into a texture that Qt then copies onto the window
// and blends the widgets' layer over. The surface takes no input: pointer
// events pass through it to the render window, which handles them, and it
// never takes the keyboard. Making one sets Qt::AA_DontCreateNativeWidgetSiblings
// for the application: a child of the top-level that takes a native window
// of its own leaves its siblings (the render window among them) alien, as a
// native render window would be stacked over the surface and hide it.
// User-interface thread only.
#pragma once

#include <QOpenGLWindow>

class QWidget;

namespace render {

class render_window;

class canvas_surface final : public QOpenGLWindow {
public:
    explicit canvas_surface(render_window& owner);
    ~canvas_surface() override;

    // True when an OpenGL 3.3 core context can be made on this platform.
    static bool opengl_available();

    // The widget that holds the surface inside the render window (made by
    // the constructor, a child of the owner; it owns nothing of the surface).
    QWidget& container() { return *m_container; }

    // Draws a frame into the surface's back buffer and reads it (device
    // pixels); a null image before the surface's context exists.
    QImage grab_frame();

protected:
    // Drops exposes, update requests and paints that come once the native
    // window is gone; passes everything else on.
    bool event(QEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    render_window& m_owner;
    QWidget* m_container;
};

}  // namespace render
