// render/canvas.cpp: the device, the batch list and frame submission.
#include "render/canvas.h"

#include "foundation/error_log.h"
#include "platform/desktop_motion.h"
#include "render/render_font.h"
#include "render/resources.h"
#include "render/text_layout.h"
#include "render/uncovered_parts.h"

#include <algorithm>
#include <cmath>

#include <QImage>

namespace render {

namespace {

// The built-in shadow pictures (made by resources/make-art).
constexpr const char* drop_shadow_resource = "drop_shadow.png";
constexpr const char* inner_edge_resource = "inner_edge.png";

// The kinds attached up front and renewed by fonts_changed; font() makes a font for another kind
// when it is first asked for.
constexpr int font_kinds[] = {0, 1, 2};

// How far in from each side of the built-in picture `name` (as a share of
// half its side) some pixel of its middle row or column is not fully
// transparent, one texel more for filtering; 1 when it cannot be read.
double shaded_reach(const char* name)
{
    QImage image;
    // The size test also keeps half at 1 or more, so the division at the end cannot be by zero.
    if (!image.loadFromData(read_resource(name), "PNG") || image.width() < 2 || image.height() < 2)
        return 1;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // Texels from the side while any is shaded along the four middle lines.
    const auto shaded = [&](int step) {
        return qAlpha(image.pixel(w / 2, step)) != 0 || qAlpha(image.pixel(w / 2, h - 1 - step)) != 0 ||
               qAlpha(image.pixel(step, h / 2)) != 0 || qAlpha(image.pixel(w - 1 - step, h / 2)) != 0;
    };
    const int half = std::min(w, h) / 2;
    // Counts inward until a step at which all four sides are clear. In a 64 x 64 picture with 10
    // shaded steps the result is (10 + 1) / 32, about 0.34.
    int reach = 0;
    while (reach < half && shaded(reach))
        ++reach;
    return std::min(1.0, (reach + 1) / static_cast<double>(half));
}

}  // namespace

canvas::canvas() = default;

canvas::~canvas()
{
    release_device();
}

void canvas::create_device(std::unique_ptr<gpu_backend_i> backend, bool use_gpu)
{
    std::lock_guard guard(m_lock);
    m_device = std::move(backend);
    if (m_device) {
        // Asked for separately from the other two conditions, so that the log can tell a desktop
        // setting apart from software drawing or a GPU that was not wanted.
        const bool desktop_allows = platform::desktop_allows_animation();
        m_animates = use_gpu && !m_device->is_software() && desktop_allows;
        te::log_line("canvas: drawing with " + m_device->renderer_name() +
                     (m_animates ? ""
                      : desktop_allows   ? " (animations off)"
                                         : " (animations off: the desktop asks for reduced motion)"));
        m_drop_shadow = load_png_texture(drop_shadow_resource);
        m_inner_edge = load_png_texture(inner_edge_resource);
        m_inner_edge_reach = shaded_reach(inner_edge_resource);
    } else {
        m_animates = false;
        te::log_line("canvas: no GPU device could be made");
    }
    // Fonts may exist from before this call, attached to the previous device, so they are attached
    // again, with a null device when none could be made.
    for (const int kind : font_kinds)
        font(kind).attach(m_device.get(), kind, m_pixel_ratio);
}

void canvas::release_device()
{
    std::lock_guard guard(m_lock);
    // Textures, batches and fonts let go of their resources while the device still exists, so the
    // device goes last. The batch list is emptied completely here, unlike in drop_batches, which
    // keeps its entries for reuse.
    m_drop_shadow.reset();
    m_inner_edge.reset();
    m_icon_atlas.reset();
    m_batches.clear();
    m_batch_count = 0;
    m_fonts.clear();
    m_device.reset();
}

void canvas::resize(int width, int height)
{
    // An empty size is ignored and the last usable one stays in force, so later divisions and
    // frames keep sensible dimensions.
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    m_bounds = {0, 0, width, height};
}

void canvas::set_pixel_ratio(double ratio)
{
    // Written as a comparison so that NaN becomes 1 as well. A NaN would never equal the stored
    // ratio and would rebuild everything on each call.
    ratio = ratio >= 1 ? ratio : 1;
    std::lock_guard guard(m_lock);
    if (ratio == m_pixel_ratio)
        return;
    m_pixel_ratio = ratio;
    m_icon_atlas.reset();  // icons of the new density, in an atlas of its size
    m_icons.clear();
    m_icon_next = {};
    // Goes through the map rather than font_kinds, so fonts made on demand for other kinds get the
    // new density too.
    for (auto& [kind, f] : m_fonts) {
        f->reset();
        f->attach(m_device.get(), kind, m_pixel_ratio);
    }
}

void canvas::begin_paint(double frame_time)
{
    std::lock_guard guard(m_lock);
    m_frame_time = frame_time;
    // The batches of the last frame stay available for render_frame until the next paint begins
    // here; the clear colour returns to opaque black.
    drop_batches();
    m_clear = {0, 0, 0, 1};
}

void canvas::drop_batches()
{
    // Entries stay in the list with their vertex memory, so the next frame can refill them without
    // allocating. The view is released, as it would otherwise keep its texture alive. Covers refer
    // to batch positions and therefore go at the same time.
    for (std::size_t i = 0; i < m_batch_count; ++i) {
        m_batches[i].view.reset();
        m_batches[i].vertices.clear();
    }
    m_batch_count = 0;
    m_covers.clear();
}

void canvas::fonts_changed()
{
    for (const int kind : font_kinds) {
        render_font& f = font(kind);
        f.reset();
        f.attach(m_device.get(), kind, m_pixel_ratio);
    }
    // Text sizes measured with the old fonts would give wrong layouts if they stayed cached.
    ui::clear_metrics_cache();
}

render_font& canvas::font(int kind)
{
    // The map holds pointers, so the reference handed out stays valid when further kinds are
    // added; release_device ends its life.
    auto& slot = m_fonts[kind];
    if (!slot) {
        slot = std::make_unique<render_font>();
        slot->attach(m_device.get(), kind, m_pixel_ratio);
    }
    return *slot;
}

bool canvas::is_line_atlas(const gpu_texture* t) const
{
    // Without the null test, a null t would match a font whose line_atlas() is null.
    return t && std::any_of(m_fonts.begin(), m_fonts.end(),
                            [t](const auto& f) { return f.second->line_atlas().get() == t; });
}

void canvas::add_vertices(const std::shared_ptr<gpu_texture>& view, pixel_shader shader, const vertex* vertices,
                          int count, bool blend, bool nearest)
{
    if (count <= 0)
        return;
    // Only the last batch can take more vertices: joining an earlier one would move the new shapes
    // beneath what was painted in between. A backdrop batch is left alone because submit may draw
    // it in parts.
    if (m_batch_count > 0) {
        batch& last = m_batches[m_batch_count - 1];
        const bool fits = static_cast<int>(last.vertices.size()) + count <= max_batch_vertices;
        if (last.view == view && last.shader == shader && last.blend == blend && last.nearest == nearest &&
            !last.backdrop && fits) {
            last.vertices.insert(last.vertices.end(), vertices, vertices + count);
            return;
        }
    }
    new_batch(view, shader, vertices, count, blend, nearest);
}

batch& canvas::new_batch(const std::shared_ptr<gpu_texture>& view, pixel_shader shader, const vertex* vertices,
                         int count, bool blend, bool nearest)
{
    if (m_batch_count == m_batches.size())
        m_batches.emplace_back();
    // The entry may be a reused one from an earlier frame, so every setting is written again,
    // including the backdrop ones, which would otherwise linger.
    batch& next = m_batches[m_batch_count++];
    next.view = view;
    next.shader = shader;
    next.blend = blend;
    next.nearest = nearest;
    next.backdrop = false;
    next.backdrop_area = {};
    next.vertices.assign(vertices, vertices + count);
    return next;
}

pix::recti canvas::device_clip(const pix::recti& damage, int width, int height) const
{
    // Rounds outward so that partly touched pixels are repainted: damage from 3 to 10 at ratio
    // 1.25 is 3.75 to 12.5 and becomes 3 to 13. The result is cut to the frame, so damage wholly
    // outside it comes out empty.
    return {std::max(0, static_cast<int>(std::floor(damage.left * m_pixel_ratio))),
            std::max(0, static_cast<int>(std::floor(damage.top * m_pixel_ratio))),
            std::min(width, static_cast<int>(std::ceil(damage.right * m_pixel_ratio))),
            std::min(height, static_cast<int>(std::ceil(damage.bottom * m_pixel_ratio)))};
}

void canvas::render_frame(const std::optional<pix::recti>& damage)
{
    if (!m_device || m_width <= 0 || m_height <= 0)
        return;
    const int width = static_cast<int>(std::lround(m_width * m_pixel_ratio));
    const int height = static_cast<int>(std::lround(m_height * m_pixel_ratio));
    std::optional<pix::recti> clip;
    if (damage) {
        clip = device_clip(*damage, width, height);
        if (clip->is_empty())
            return;
        // Damage that covers the whole frame is treated as none, so the frame is drawn without a
        // clip.
        if (*clip == pix::recti{0, 0, width, height})
            clip.reset();
    }
    gpu_backend_i& gpu = *m_device;
    gpu.begin_frame(width, height, m_clear, clip);
    // These locals mirror the backend's state so that calls are made only on a change. They rely
    // on begin_frame leaving the colour shader, blending on, smooth sampling and no texture bound;
    // with another starting state the first batches would be drawn wrongly.
    pixel_shader current_shader = pixel_shader::colour;
    const gpu_texture* current_view = nullptr;
    bool blending = true;
    bool nearest = false;
    for (std::size_t i = 0; i < m_batch_count; ++i) {
        const batch& b = m_batches[i];
        if (b.blend != blending) {
            gpu.set_blending(b.blend);
            blending = b.blend;
        }
        if (b.shader != current_shader) {
            gpu.set_shader(b.shader);
            current_shader = b.shader;
        }
        // A batch without a texture leaves the bound one in place, so a later batch using that
        // same texture needs no new bind.
        if (b.view && b.view.get() != current_view) {
            gpu.bind_texture(*b.view);
            current_view = b.view.get();
        }
        if (b.nearest != nearest) {
            gpu.set_nearest_sampling(b.nearest);
            nearest = b.nearest;
        }
        submit(gpu, b, i, clip);
    }
    gpu.end_frame();
}

void canvas::submit(gpu_backend_i& gpu, const batch& b, std::size_t index, const std::optional<pix::recti>& clip) const
{
    const int n = std::min(static_cast<int>(b.vertices.size()), max_batch_vertices);
    if (!b.backdrop) {
        gpu.draw(b.vertices.data(), n);
        return;
    }
    const std::vector<pix::recti> parts = backdrop_parts(index);
    // A single part equal to the whole area needs no scissor. If the area is fully covered the
    // list is empty, and the loop below draws nothing.
    if (parts.size() == 1 && parts.front() == b.backdrop_area) {
        gpu.draw(b.vertices.data(), n);  // nothing covers it
        return;
    }
    for (const pix::recti& part : parts) {
        // The part's scissor has to respect the damage clip too, so the two are intersected: a
        // part from 0 to 100 with a clip from 80 to 200 leaves 80 to 100. The same vertices are
        // sent for each part, and the scissor picks what shows.
        const pix::recti inside = clip ? pix::recti{std::max(part.left, clip->left), std::max(part.top, clip->top),
                                                    std::min(part.right, clip->right),
                                                    std::min(part.bottom, clip->bottom)}
                                       : part;
        if (inside.left >= inside.right || inside.top >= inside.bottom)
            continue;
        gpu.set_scissor(inside);
        gpu.draw(b.vertices.data(), n);
    }
    gpu.set_scissor(std::nullopt);
}

std::vector<pix::recti> canvas::backdrop_parts(std::size_t index) const
{
    if (index >= m_batch_count || !m_batches[index].backdrop)
        return {};
    std::vector<pix::recti> covers;
    // Only covers recorded at a later position count; what was painted earlier lies beneath the
    // backdrop and hides none of it.
    for (const auto& [at, cover] : m_covers)
        if (at > index)
            covers.push_back(cover);
    return uncovered_parts(m_batches[index].backdrop_area, covers);
}

vertex canvas::make_vertex(double x, double y, const color& c, float u, float v) const
{
    // Positions become shares of the canvas in logical pixels, so x = 400 on a width of 800 gives
    // 0.5 at any pixel ratio. Before the first resize the size may be 0, and dividing by 1 avoids
    // infinite values.
    const double w = m_width > 0 ? m_width : 1;
    const double h = m_height > 0 ? m_height : 1;
    return {static_cast<float>(x / w), static_cast<float>(y / h), 0, u, v, c.r, c.g, c.b, c.a};
}

}  // namespace render
