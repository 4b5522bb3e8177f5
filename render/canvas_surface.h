// render/canvas_surface.h: the OpenGL surface of the render window: a
// QOpenGLWidget that fills the window, takes no input of its own (the
// window handles it) and hands context creation, resizes and paints to the
// window. It keeps its last frame between paints (a paint may draw only a
// part of it). User-interface thread only.
#pragma once

#include <QOpenGLWidget>

namespace render {

class render_window;

class canvas_surface final : public QOpenGLWidget {
public:
    explicit canvas_surface(render_window& owner);
    ~canvas_surface() override;

    // True when an OpenGL 3.3 core context can be made on this platform.
    static bool opengl_available();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    render_window& m_owner;
};

}  // namespace render
