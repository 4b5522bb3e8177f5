// render/gl_backend.cpp: the canvas on OpenGL 3.3 core.
#include "render/gl_backend.h"

#include "render/resources.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>

#include <array>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace render {
namespace {

constexpr int shader_count = 4;
constexpr const char* fragment_files[shader_count] = {"colour.frag", "texture.frag", "glyph.frag", "yuv.frag"};
// The texture shader's program for opaque pictures sampled nearest (see
// picture.vert), after the four roles'.
constexpr int picture_program = shader_count;

}  // namespace

// Texture names whose owners let go of them; deleted while the context is
// current (the next frame, or the backend's end). Not in the anonymous
// namespace: gl_backend::state, which a header declares, holds one.
struct gl_texture_graveyard {
    std::mutex lock;
    std::vector<GLuint> names;
};

namespace {

class gl_texture final : public gpu_texture {
public:
    gl_texture(int width, int height, texture_format format, GLuint name,
               std::shared_ptr<gl_texture_graveyard> graveyard)
        : gpu_texture(width, height, format), m_name(name), m_graveyard(std::move(graveyard)) {}
    ~gl_texture() override
    {
        std::lock_guard guard(m_graveyard->lock);
        m_graveyard->names.push_back(m_name);
    }
    GLuint name() const { return m_name; }

private:
    GLuint m_name;
    std::shared_ptr<gl_texture_graveyard> m_graveyard;
};

}  // namespace

struct gl_backend::state {
    QOpenGLContext* context = nullptr;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    std::array<std::unique_ptr<QOpenGLShaderProgram>, shader_count + 1> programs;
    // What the following draws ask for; the program bound follows from it.
    pixel_shader shader = pixel_shader::colour;
    bool blend = true;
    bool nearest = false;
    int bound_program = -1;
    GLuint vertex_array = 0;
    GLuint vertex_buffer = 0;
    GLuint nearest_sampler = 0;  // bound to unit 0 while sampling is nearest
    int frame_height = 0;
    std::optional<pix::recti> frame_clip;  // the frame's clip, pixels from the top left
    std::shared_ptr<gl_texture_graveyard> graveyard = std::make_shared<gl_texture_graveyard>();
    std::string renderer;
    // Vertices of consecutive draws with the same shader and texture, sent
    // as one draw call when the state changes or the frame ends.
    std::vector<vertex> pending;
    std::size_t buffer_capacity = 0;  // vertices the GL buffer holds

    // Binds the program of the current state: the picture program for the
    // texture shader drawing opaque and sampled nearest, else the role's.
    void bind_program()
    {
        const int wanted = shader == pixel_shader::texture && nearest && !blend ? picture_program
                                                                          : static_cast<int>(shader);
        if (wanted != bound_program)
            programs[wanted]->bind();
        bound_program = wanted;
    }

    void bury_textures()
    {
        std::lock_guard guard(graveyard->lock);
        if (!graveyard->names.empty())
            gl->glDeleteTextures(static_cast<GLsizei>(graveyard->names.size()), graveyard->names.data());
        graveyard->names.clear();
    }
};

namespace {

// Links the compiled vertex shader (which programs share, so that it is
// compiled once) with the fragment file; EINVAL with the log on failure.
platform::result<std::unique_ptr<QOpenGLShaderProgram>> link_program(QOpenGLShader& vertex_shader,
                                                                     const char* fragment_file)
{
    auto program = std::make_unique<QOpenGLShaderProgram>();
    const QByteArray fragment_source = read_resource(fragment_file);
    if (!program->addShader(&vertex_shader) ||
        !program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment_source) || !program->link())
        return platform::result<std::unique_ptr<QOpenGLShaderProgram>>::failure(
            EINVAL, std::string("gl: shader ") + fragment_file + ": " + program->log().toStdString());
    return program;
}

struct gl_format {
    GLint internal;
    GLenum format;
    GLint swizzle[4];
};

gl_format format_of(texture_format format)
{
    switch (format) {
    // Unsized: the driver keeps the texels in the order they come, blue
    // first, as a window's buffer holds them; a sized GL_RGBA8 would be red
    // first. Mesa then stores an upload as it is, and llvmpipe's 8-bit
    // linear path (picture.vert) reads only blue-first textures.
    case texture_format::bgrx: return {GL_RGBA, GL_BGRA, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case texture_format::bgra: return {GL_RGBA, GL_BGRA, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    case texture_format::alpha8: return {GL_R8, GL_RED, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
    }
    return {GL_RGBA, GL_BGRA, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
}

// Sets the unpack state for rows `row_pitch` bytes apart.
void set_unpack(QOpenGLFunctions_3_3_Core& gl, texture_format format, int row_pitch)
{
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, row_pitch > 0 ? row_pitch / bytes_per_pixel(format) : 0);
}

}  // namespace

platform::result<std::unique_ptr<gl_backend>> gl_backend::make()
{
    using outcome = platform::result<std::unique_ptr<gl_backend>>;
    auto s = std::make_unique<state>();
    s->context = QOpenGLContext::currentContext();
    if (!s->context)
        return outcome::failure(ENODEV, "gl: no current OpenGL context");
    s->gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(s->context);
    if (!s->gl || !s->gl->initializeOpenGLFunctions())
        return outcome::failure(ENOTSUP, "gl: the context does not offer OpenGL 3.3 core");
    // Made and dropped while the context is current; the linked programs
    // keep what they need of it.
    QOpenGLShader vertex_shader(QOpenGLShader::Vertex), picture_vertex(QOpenGLShader::Vertex);
    for (auto [shader, file] : {std::pair{&vertex_shader, "canvas.vert"}, std::pair{&picture_vertex, "picture.vert"}})
        if (!shader->compileSourceCode(read_resource(file)))
            return outcome::failure(EINVAL, std::string("gl: shader ") + file + ": " + shader->log().toStdString());
    for (int i = 0; i <= shader_count; ++i) {
        auto linked = i == picture_program ? link_program(picture_vertex, "picture.frag")
                                           : link_program(vertex_shader, fragment_files[i]);
        if (!linked)
            return outcome::failure(linked);
        s->programs[i] = std::move(*linked);
        s->programs[i]->bind();
        s->programs[i]->setUniformValue("picture", 0);
    }
    auto& gl = *s->gl;
    gl.glGenVertexArrays(1, &s->vertex_array);
    gl.glBindVertexArray(s->vertex_array);
    gl.glGenBuffers(1, &s->vertex_buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, s->vertex_buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, max_batch_vertices * sizeof(vertex), nullptr, GL_STREAM_DRAW);
    s->buffer_capacity = max_batch_vertices;
    const auto offset = [](std::size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vertex), offset(offsetof(vertex, x)));
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(vertex), offset(offsetof(vertex, u)));
    gl.glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(vertex), offset(offsetof(vertex, r)));
    for (GLuint i = 0; i < 3; ++i)
        gl.glEnableVertexAttribArray(i);
    gl.glGenSamplers(1, &s->nearest_sampler);
    gl.glSamplerParameteri(s->nearest_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glSamplerParameteri(s->nearest_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glSamplerParameteri(s->nearest_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glSamplerParameteri(s->nearest_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s->renderer = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
    return std::unique_ptr<gl_backend>(new gl_backend(std::move(s)));
}

gl_backend::gl_backend(std::unique_ptr<state> s) : m_state(std::move(s)) {}

gl_backend::~gl_backend()
{
    if (QOpenGLContext::currentContext() != m_state->context)
        return;  // the context is gone: GL freed its objects with it
    m_state->bury_textures();
    m_state->gl->glDeleteSamplers(1, &m_state->nearest_sampler);
    m_state->gl->glDeleteBuffers(1, &m_state->vertex_buffer);
    m_state->gl->glDeleteVertexArrays(1, &m_state->vertex_array);
}

std::shared_ptr<gpu_texture> gl_backend::create_texture(int width, int height, texture_format format,
                                                        const void* pixels, int row_pitch)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto& gl = *m_state->gl;
    GLint largest = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest)
        return nullptr;
    const gl_format f = format_of(format);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    set_unpack(gl, format, row_pitch);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, GL_UNSIGNED_BYTE, pixels);
    if (gl.glGetError() != GL_NO_ERROR) {
        gl.glDeleteTextures(1, &name);
        return nullptr;
    }
    return std::make_shared<gl_texture>(width, height, format, name, m_state->graveyard);
}

void gl_backend::update_texture(gpu_texture& texture, int x, int y, int width, int height, const void* pixels,
                                int row_pitch)
{
    auto& gl = *m_state->gl;
    const gl_format f = format_of(texture.format());
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<gl_texture&>(texture).name());
    set_unpack(gl, texture.format(), row_pitch);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, f.format, GL_UNSIGNED_BYTE, pixels);
}

void gl_backend::begin_frame(int width, int height, const color& clear, const std::optional<pix::recti>& clip)
{
    auto& gl = *m_state->gl;
    m_state->bury_textures();
    m_draw_calls = 0;
    m_state->pending.clear();
    gl.glViewport(0, 0, width, height);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_CULL_FACE);
    m_state->frame_height = height;
    m_state->frame_clip = clip;
    apply_scissor(clip);
    gl.glBindSampler(0, 0);
    gl.glEnable(GL_BLEND);
    gl.glBlendEquation(GL_FUNC_ADD);
    // The target stays opaque: alpha is cleared to 1 and blending keeps it;
    // opaque draws (blending off) write 1. A window never shows through.
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl.glBindVertexArray(m_state->vertex_array);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_state->vertex_buffer);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(clear.r, clear.g, clear.b, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    m_state->shader = pixel_shader::colour;
    m_state->blend = true;
    m_state->nearest = false;
    m_state->bound_program = -1;
    m_state->bind_program();
}

void gl_backend::set_blending(bool on)
{
    flush();
    if (on)
        m_state->gl->glEnable(GL_BLEND);
    else
        m_state->gl->glDisable(GL_BLEND);
    m_state->blend = on;
    m_state->bind_program();
}

void gl_backend::set_shader(pixel_shader shader)
{
    flush();
    m_state->shader = shader;
    m_state->bind_program();
}

void gl_backend::bind_texture(gpu_texture& texture)
{
    flush();
    m_state->gl->glBindTexture(GL_TEXTURE_2D, static_cast<gl_texture&>(texture).name());
}

void gl_backend::set_scissor(const std::optional<pix::recti>& area)
{
    flush();
    apply_scissor(area ? area : m_state->frame_clip);
}

void gl_backend::apply_scissor(const std::optional<pix::recti>& area)
{
    auto& gl = *m_state->gl;
    if (!area) {
        gl.glDisable(GL_SCISSOR_TEST);
        return;
    }
    // GL counts rows from the bottom.
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(area->left, m_state->frame_height - area->bottom, area->width(), area->height());
}

void gl_backend::set_nearest_sampling(bool on)
{
    flush();
    m_state->gl->glBindSampler(0, on ? m_state->nearest_sampler : 0);
    m_state->nearest = on;
    m_state->bind_program();
}

void gl_backend::draw(const vertex* vertices, int count)
{
    m_state->pending.insert(m_state->pending.end(), vertices, vertices + count);
}

void gl_backend::flush()
{
    auto& pending = m_state->pending;
    if (pending.empty())
        return;
    auto& gl = *m_state->gl;
    const auto bytes = static_cast<GLsizeiptr>(pending.size() * sizeof(vertex));
    if (pending.size() > m_state->buffer_capacity) {
        m_state->buffer_capacity = pending.size();
        gl.glBufferData(GL_ARRAY_BUFFER, bytes, pending.data(), GL_STREAM_DRAW);
    } else {
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, pending.data());
    }
    gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(pending.size()));
    ++m_draw_calls;
    pending.clear();
}

void gl_backend::end_frame()
{
    flush();
    m_state->gl->glBindVertexArray(0);
    m_state->gl->glBindSampler(0, 0);
    // What runs in this context after the frame (the widget's own copies
    // and read-backs) sees the whole target.
    m_state->gl->glDisable(GL_SCISSOR_TEST);
    m_state->gl->glFlush();
}

std::string gl_backend::renderer_name() const
{
    return m_state->renderer;
}

bool gl_backend::is_software() const
{
    const std::string& r = m_state->renderer;
    return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
           r.find("swrast") != std::string::npos;
}

}  // namespace render
