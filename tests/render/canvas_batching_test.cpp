// tests/render/canvas_batching_test.cpp: how the canvas turns drawing
// operations into batches and draw calls, on the recording backend.
#include "media/surface.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "render/render_font.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using call = render::recording_backend::call;

const render::color white{1, 1, 1, 1};

class CanvasBatching : public testing::Test {
protected:
    CanvasBatching()
    {
        auto backend = std::make_unique<render::recording_backend>();
        m_gpu = backend.get();
        m_canvas.create_device(std::move(backend), /*use_gpu=*/true);
        m_canvas.resize(800, 600);
        m_canvas.begin_paint(0);
    }

    render::texture make_texture(int kind)
    {
        return m_canvas.create_empty_texture({64, 64}, kind);
    }

    std::vector<render::vertex> vertices(int n) { return std::vector<render::vertex>(n); }

    std::size_t batch_count() const { return m_canvas.batches().size(); }

    // The vertices appended since `first` across all batches.
    std::vector<render::vertex> all_vertices() const
    {
        std::vector<render::vertex> out;
        for (const auto& b : m_canvas.batches())
            out.insert(out.end(), b.vertices.begin(), b.vertices.end());
        return out;
    }

    render::canvas m_canvas;
    render::recording_backend* m_gpu = nullptr;
};

TEST_F(CanvasBatching, VertexLimitSplitsBatches)
{
    const auto t = make_texture(render::kind_opaque);
    const auto v = vertices(1000);
    m_canvas.draw_vertices(t, v.data(), 1000, render::pixel_shader::texture);
    m_canvas.draw_vertices(t, v.data(), 24, render::pixel_shader::texture);
    EXPECT_EQ(batch_count(), 1u) << "1000 + 24 fill one batch exactly";
    m_canvas.draw_vertices(t, v.data(), 6, render::pixel_shader::texture);
    EXPECT_EQ(batch_count(), 2u) << "1024 + 6 do not fit";

    m_canvas.begin_paint(1);
    m_canvas.draw_vertices(t, v.data(), 1000, render::pixel_shader::texture);
    m_canvas.draw_vertices(t, v.data(), 30, render::pixel_shader::texture);
    EXPECT_EQ(batch_count(), 2u);
}

TEST_F(CanvasBatching, ShaderOrTextureChangeStartsABatch)
{
    const auto a = make_texture(render::kind_opaque);
    const auto b = make_texture(render::kind_opaque);
    const auto v = vertices(6);
    m_canvas.draw_vertices(a, v.data(), 6, render::pixel_shader::texture);
    m_canvas.draw_vertices(a, v.data(), 6, render::pixel_shader::glyph);
    m_canvas.draw_vertices(b, v.data(), 6, render::pixel_shader::glyph);
    m_canvas.draw_vertices(b, v.data(), 6, render::pixel_shader::glyph);
    EXPECT_EQ(batch_count(), 3u);
}

// Opaque fills and opaque pictures are drawn without blending; anything
// translucent (a colour, a picture with alpha, a faded picture) blends.
TEST_F(CanvasBatching, OnlyOpaqueDrawsSkipBlending)
{
    const auto opaque = make_texture(render::kind_opaque);
    const auto with_alpha = make_texture(render::kind_with_alpha);
    m_canvas.fill_rect({0, 0, 10, 10}, white, white);
    m_canvas.fill_rect({0, 0, 10, 10}, white, white.with_alpha(0.5f));
    m_canvas.draw_texture(opaque, {0, 0, 10, 10}, {0, 0, 4, 4}, white);
    m_canvas.draw_texture(opaque, {0, 0, 10, 10}, {0, 0, 4, 4}, white.with_alpha(0.5f));
    m_canvas.draw_texture(with_alpha, {0, 0, 10, 10}, {0, 0, 4, 4}, white);
    std::vector<bool> blends;
    for (const auto& b : m_canvas.batches())
        blends.push_back(b.blend);
    EXPECT_EQ(blends, (std::vector<bool>{false, true, false, true, true}));

    m_canvas.render_frame();
    std::vector<bool> switched;
    for (const auto& c : m_gpu->calls())
        if (c.kind == call::blending)
            switched.push_back(c.blend);
    EXPECT_EQ(switched, (std::vector<bool>{false, true, false, true})) << "set only when it changes";
}

TEST_F(CanvasBatching, NullViewBatchKeepsTheBoundTexture)
{
    const auto t = make_texture(render::kind_opaque);
    const auto v = vertices(6);
    m_canvas.draw_vertices(t, v.data(), 6, render::pixel_shader::texture);
    m_canvas.fill_rect({0, 0, 10, 10}, white, white);
    m_canvas.draw_vertices(t, v.data(), 6, render::pixel_shader::texture);
    m_canvas.render_frame();

    const auto& calls = m_gpu->calls();
    const auto binds = std::count_if(calls.begin(), calls.end(), [](const call& c) { return c.kind == call::bind; });
    EXPECT_EQ(binds, 1) << "the colour batch binds nothing, so the texture stays bound";
    EXPECT_EQ(m_gpu->draw_calls(), 3);
    // shader: texture, colour, texture again; the first draw runs after one bind.
    std::vector<render::pixel_shader> shaders;
    for (const auto& c : calls)
        if (c.kind == call::set_shader)
            shaders.push_back(c.shader);
    EXPECT_EQ(shaders, (std::vector{render::pixel_shader::texture, render::pixel_shader::colour,
                                    render::pixel_shader::texture}));
}

TEST_F(CanvasBatching, RenderFrameNeedsASizeAndRepeatsTheLastPaint)
{
    render::canvas fresh;
    auto backend = std::make_unique<render::recording_backend>();
    auto* gpu = backend.get();
    fresh.create_device(std::move(backend), true);
    fresh.render_frame();
    EXPECT_EQ(gpu->frames_ended(), 0) << "no frame before the first size";

    m_canvas.fill_rect({0, 0, 10, 10}, white, white);
    m_canvas.render_frame();
    m_canvas.render_frame();
    EXPECT_EQ(m_gpu->frames_ended(), 2);
    EXPECT_EQ(m_gpu->draw_calls(), 1) << "the second frame draws the same batches";
}

TEST_F(CanvasBatching, ADamagedFrameIsClippedToWholeDevicePixelsInsideTheFrame)
{
    // The canvas is 800 x 600; the clip is in device pixels.
    const struct {
        const char* name;
        double ratio;
        pix::recti damage;
        std::optional<pix::recti> clip;  // none: the whole frame
        bool drawn;
    } cases[] = {
        {"InsideAsItIs", 1, {100, 50, 420, 230}, pix::recti{100, 50, 420, 230}, true},
        {"WidenedAtAFractionalRatio", 1.5, {101, 51, 201, 151}, pix::recti{151, 76, 302, 227}, true},
        {"DoubledAtRatioTwo", 2, {10, 20, 30, 40}, pix::recti{20, 40, 60, 80}, true},
        {"CutToTheFrame", 1, {-20, 500, 900, 700}, pix::recti{0, 500, 800, 600}, true},
        {"CoveringEverythingIsAWholeFrame", 1, {-1, -1, 801, 601}, std::nullopt, true},
        {"OutsideDrawsNothing", 1, {800, 0, 900, 600}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_canvas.set_pixel_ratio(c.ratio);
        m_canvas.begin_paint(0);
        m_canvas.fill_rect({0, 0, 10, 10}, white, white);
        const int ended = m_gpu->frames_ended();
        m_canvas.render_frame(c.damage);
        EXPECT_EQ(m_gpu->frames_ended(), ended + (c.drawn ? 1 : 0));
        if (c.drawn) {
            EXPECT_EQ(m_gpu->clip(), c.clip);
        }
    }
    m_canvas.set_pixel_ratio(1);
    m_canvas.render_frame();
    EXPECT_EQ(m_gpu->clip(), std::nullopt) << "a frame without damage is whole";
}

TEST_F(CanvasBatching, TransparentOrEmptyDrawsAppendNothing)
{
    const render::color clear{1, 1, 1, 0.005f};
    const auto t = make_texture(render::kind_opaque);
    m_canvas.fill_rect({5, 5, 5, 20}, white, white);  // no width
    m_canvas.fill_rect({0, 0, 10, 10}, clear, clear);
    m_canvas.fill_quad(pix::quadd::of_size(10, 10), clear, clear);
    m_canvas.draw_texture(t, {0, 0, 10, 10}, {0, 0, 64, 64}, clear);
    m_canvas.draw_texture(render::texture(), {0, 0, 10, 10}, {0, 0, 64, 64}, white);
    m_canvas.draw_frame_gradient({0, 0, 10, 10}, {1, 1, 9, 9}, clear, clear);
    m_canvas.draw_text("hidden", {0, 0, 100, 100}, 0, 1, clear);
    m_canvas.draw_icon(0, 0, 0, true, clear);
    EXPECT_EQ(batch_count(), 0u);

    m_canvas.fill_rect({0, 0, 10, 10}, clear, white);  // one visible colour is enough
    EXPECT_EQ(all_vertices().size(), 12u);
}

TEST_F(CanvasBatching, FillRectFansFromTheCentre)
{
    const render::color edge{0, 0, 0, 1};
    m_canvas.fill_rect({100, 200, 300, 400}, white, edge);
    const auto v = all_vertices();
    ASSERT_EQ(v.size(), 12u);
    for (int i = 0; i < 4; ++i) {
        const auto& centre = v[i * 3 + 2];
        EXPECT_FLOAT_EQ(centre.x, 200.0f / 800);
        EXPECT_FLOAT_EQ(centre.y, 300.0f / 600);
        EXPECT_FLOAT_EQ(centre.r, 1);
        EXPECT_FLOAT_EQ(v[i * 3].r, 0);
    }
    EXPECT_FLOAT_EQ(v[0].x, 100.0f / 800);  // top-left first
    EXPECT_FLOAT_EQ(v[0].y, 200.0f / 600);
}

// One opaque colour over the whole canvas becomes the frame's clear colour
// and drops what it hides; anything less (a gradient, a translucent colour,
// a rectangle short of an edge) is drawn as a fill, and the next paint is
// cleared to black again.
TEST_F(CanvasBatching, WholeCanvasOpaqueFillBecomesTheClear)
{
    const render::color grey{0.5f, 0.5f, 0.5f, 1};
    const render::color red{1, 0, 0, 1};
    const struct {
        pix::recti r;
        render::color centre, edge;
        bool clears;
    } cases[] = {
        {{0, 0, 800, 600}, grey, grey, true},
        {{-10, -10, 900, 700}, grey, grey, true},
        {{0, 0, 800, 599}, grey, grey, false},
        {{1, 0, 800, 600}, grey, grey, false},
        {{0, 0, 800, 600}, grey, red, false},
        {{0, 0, 800, 600}, grey.with_alpha(0.5f), grey.with_alpha(0.5f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
        m_canvas.begin_paint(0);
        m_canvas.fill_rect({10, 10, 20, 20}, red, red);  // drawn before: hidden by a clearing fill
        m_canvas.fill_rect(c.r, c.centre, c.edge);
        m_canvas.fill_rect({30, 30, 40, 40}, red, red);  // drawn after: always kept
        m_canvas.render_frame();
        EXPECT_EQ(all_vertices().size(), c.clears ? 12u : 36u);
        EXPECT_FLOAT_EQ(m_gpu->clear_colour().r, c.clears ? 0.5f : 0.0f);
    }
    m_canvas.begin_paint(0);
    m_canvas.render_frame();
    EXPECT_FLOAT_EQ(m_gpu->clear_colour().r, 0.0f);
}

TEST_F(CanvasBatching, ShadowAlwaysAppendsItsEightPieces)
{
    m_canvas.draw_shadow(pix::quadd::of_size(100, 100).translate(50, 50), 10, 0, false);
    const auto v = all_vertices();
    ASSERT_EQ(v.size(), 48u);
    EXPECT_FLOAT_EQ(v[0].a, 0);
    // The top-left corner piece starts extent pixels up and left of corner 0.
    EXPECT_FLOAT_EQ(v[0].x, 40.0f / 800);
    EXPECT_FLOAT_EQ(v[0].y, 40.0f / 600);
    EXPECT_EQ(m_canvas.batches()[0].shader, render::pixel_shader::texture);

    m_canvas.draw_shadow(pix::quadd::of_size(100, 100), 10, 255, true);
    EXPECT_EQ(batch_count(), 2u) << "the inner edge is another texture";
    EXPECT_FLOAT_EQ(m_canvas.batches()[1].vertices[0].a, 1);
}

// The window's darkened edge: its picture shades only the outer part of
// the band, so the sides stop where it turns clear (a software rasteriser
// would blend the clear rest over the whole window); the corners and the
// drop shadow keep the whole band.
TEST_F(CanvasBatching, TheInnerEdgesSidesCoverOnlyTheShadedPartOfTheBand)
{
    const double e = 96;
    const auto piece_top_and_bottom = [&](std::size_t batch, std::size_t piece) {
        const auto& v = m_canvas.batches()[batch].vertices;
        double top = 1e9, bottom = -1e9;
        for (std::size_t k = piece * 6; k < piece * 6 + 6; ++k) {
            top = std::min<double>(top, v[k].y * 600);
            bottom = std::max<double>(bottom, v[k].y * 600);
        }
        return std::pair{top, bottom};
    };
    const auto inner = pix::quadd::of_size(800 - 2 * e, 600 - 2 * e).translate(e, e);
    m_canvas.draw_shadow(inner, static_cast<int>(e), 255, /*inner_edge=*/true);
    m_canvas.draw_shadow(inner, static_cast<int>(e), 255, /*inner_edge=*/false);
    ASSERT_EQ(batch_count(), 2u);

    const auto [edge_top, edge_bottom] = piece_top_and_bottom(0, 4);  // the top side
    EXPECT_NEAR(edge_top, 0, 0.01) << "from the window's edge";
    EXPECT_GT(edge_bottom, 4) << "over the shaded part";
    EXPECT_LT(edge_bottom, e / 2) << "not over the clear rest";
    EXPECT_LT(m_canvas.batches()[0].vertices[4 * 6 + 2].v, 0.25f) << "texture coordinates follow the cut";
    const auto [corner_top, corner_bottom] = piece_top_and_bottom(0, 0);
    EXPECT_NEAR(corner_bottom - corner_top, e, 0.01) << "corners whole";

    const auto [shadow_top, shadow_bottom] = piece_top_and_bottom(1, 4);
    EXPECT_NEAR(shadow_bottom - shadow_top, e, 0.01) << "the drop shadow's sides whole";
}

TEST_F(CanvasBatching, YuvTexturesDrawThroughTheYuvShader)
{
    const auto yuv = make_texture(render::kind_packed_yuv);
    const auto rgb = make_texture(render::kind_with_alpha);
    m_canvas.draw_texture(yuv, {0, 0, 64, 64}, {0, 0, 64, 64}, white);
    m_canvas.draw_texture_quad(rgb, pix::quadd::of_size(64, 64), pix::quadd::of_size(1, 1), white);
    ASSERT_EQ(batch_count(), 2u);
    EXPECT_EQ(m_canvas.batches()[0].shader, render::pixel_shader::yuv);
    EXPECT_EQ(m_canvas.batches()[1].shader, render::pixel_shader::texture);
    // Source pixels become texture coordinates.
    m_canvas.draw_texture(rgb, {0, 0, 10, 10}, {16, 32, 48, 64}, white);
    const auto& last = m_canvas.batches().back().vertices;
    EXPECT_FLOAT_EQ(last[last.size() - 6].u, 0.25f);
    EXPECT_FLOAT_EQ(last[last.size() - 6].v, 0.5f);
}

TEST_F(CanvasBatching, DroppedTextureLivesUntilTheNextPaint)
{
    auto t = make_texture(render::kind_opaque);
    const std::weak_ptr<render::gpu_texture> gpu = t.gpu();
    const auto v = vertices(6);
    m_canvas.draw_vertices(t, v.data(), 6, render::pixel_shader::texture);
    t.reset();
    EXPECT_FALSE(gpu.expired());
    m_canvas.render_frame();
    m_canvas.begin_paint(1);
    EXPECT_TRUE(gpu.expired());
}

// On a screen of twice the density, icons come from the lists of twice the
// size and still cover their logical size.
TEST_F(CanvasBatching, IconsAtRatioTwoComeFromTheDoubleSizeLists)
{
    m_canvas.set_pixel_ratio(2);
    m_canvas.draw_icon(5, 10, 20, /*small=*/false, white);
    EXPECT_EQ(m_gpu->uploads().back().width, 64);
    m_canvas.draw_icon(5, 10, 20, /*small=*/true, white);
    EXPECT_EQ(m_gpu->uploads().back().width, 32);
    const auto& v = m_canvas.batches().back().vertices;
    ASSERT_GE(v.size(), 6u);
    const float width = (v[v.size() - 6 + 1].x - v[v.size() - 6].x) * static_cast<float>(m_canvas.width());
    EXPECT_NEAR(width, 16, 0.01) << "a small icon still covers 16 logical pixels";
}

TEST_F(CanvasBatching, IconRowsHoldFifteenLargeIcons)
{
    for (int i = 0; i < 15; ++i)
        m_canvas.draw_icon(i, 0, 0, /*small=*/false, white);
    EXPECT_EQ(m_gpu->uploads().back().x, 448) << "the 15th large icon";
    EXPECT_EQ(m_canvas.icon_write_position().x, 0) << "then the next row starts";
    EXPECT_EQ(m_canvas.icon_write_position().y, 32);

    const std::size_t uploads = m_gpu->uploads().size();
    m_canvas.draw_icon(3, 100, 100, false, white);  // cached: no upload
    EXPECT_EQ(m_gpu->uploads().size(), uploads);
    EXPECT_EQ(batch_count(), 1u) << "icons share the atlas and the glyph shader";
    EXPECT_EQ(m_canvas.batches()[0].shader, render::pixel_shader::glyph);

    m_canvas.draw_icon(3, 0, 0, /*small=*/true, white);  // another size: another cell
    EXPECT_EQ(m_gpu->uploads().size(), uploads + 1);
    EXPECT_EQ(m_gpu->uploads().back().width, 16);
}

}  // namespace

namespace backdrop_cases {

// The scissor rectangles of the last frame's draws of `gpu`, in order; a
// draw outside any scissor gives an empty one.
std::vector<pix::recti> scissored_draws(const render::recording_backend& gpu)
{
    std::vector<pix::recti> out;
    std::optional<pix::recti> scissor;
    for (const call& c : gpu.calls()) {
        if (c.kind == call::scissor)
            scissor = c.area;
        else if (c.kind == call::draw)
            out.push_back(scissor.value_or(pix::recti{}));
    }
    return out;
}

}  // namespace backdrop_cases

// A backdrop shows only where the opaque pictures drawn after it leave it:
// it is drawn once per part around them, with the scissor lifted after;
// a picture drawn before it, a faded one or one with alpha cuts nothing,
// and nothing joins the backdrop's batch.
TEST_F(CanvasBatching, ABackdropIsDrawnOnlyAroundTheOpaquePicturesAfterIt)
{
    const auto opaque = make_texture(render::kind_opaque);
    const auto with_alpha = make_texture(render::kind_with_alpha);
    const render::color grey{0.5f, 0.5f, 0.5f, 0.75f};
    m_canvas.draw_texture(opaque, {0, 0, 100, 100}, {0, 0, 64, 64}, white);  // before: covers nothing
    m_canvas.draw_backdrop({0, 0, 400, 300}, grey);
    m_canvas.fill_rect({0, 0, 10, 10}, grey, grey);  // blended: drawn over the backdrop
    m_canvas.draw_texture(opaque, {100, 100, 200, 200}, {0, 0, 64, 64}, white);
    m_canvas.draw_texture(opaque, {250, 100, 300, 200}, {0, 0, 64, 64}, white.with_alpha(0.5f));
    m_canvas.draw_texture(with_alpha, {300, 100, 350, 200}, {0, 0, 64, 64}, white);
    ASSERT_EQ(batch_count(), 6u) << "the fill does not join the backdrop";
    EXPECT_TRUE(m_canvas.batches()[1].backdrop);
    const std::vector<pix::recti> parts = m_canvas.backdrop_parts(1);
    EXPECT_EQ(parts, (std::vector<pix::recti>{{0, 0, 400, 100}, {0, 100, 100, 200}, {200, 100, 400, 200},
                                              {0, 200, 400, 300}}));

    m_canvas.render_frame();
    std::vector<pix::recti> expected{{}};  // the picture before it
    expected.insert(expected.end(), parts.begin(), parts.end());
    expected.insert(expected.end(), 4, pix::recti{});  // the scissor lifted again
    EXPECT_EQ(backdrop_cases::scissored_draws(*m_gpu), expected);
}

// At a pixel ratio of 2 the parts are device pixels; a damaged frame draws
// only the parts' pieces inside its clip; a backdrop nothing covers is one
// plain draw.
TEST_F(CanvasBatching, BackdropPartsAreDevicePixelsCutToTheDamage)
{
    const auto opaque = make_texture(render::kind_opaque);
    const render::color grey{0.5f, 0.5f, 0.5f, 0.75f};
    m_canvas.set_pixel_ratio(2);
    m_canvas.draw_backdrop({0, 0, 400, 300}, grey);
    m_canvas.draw_texture(opaque, {0, 100, 400, 300}, {0, 0, 64, 64}, white);
    EXPECT_EQ(m_canvas.backdrop_parts(0), (std::vector<pix::recti>{{0, 0, 800, 200}}));
    m_canvas.render_frame(pix::recti{0, 50, 100, 150});
    EXPECT_EQ(backdrop_cases::scissored_draws(*m_gpu), (std::vector<pix::recti>{{0, 100, 200, 200}, {}}));

    m_canvas.begin_paint(1);
    m_canvas.draw_backdrop({0, 0, 400, 300}, grey);
    m_canvas.render_frame();
    EXPECT_EQ(backdrop_cases::scissored_draws(*m_gpu), (std::vector<pix::recti>{{}}));
}

// A picture drawn texel for device pixel is sampled nearest, one stretched
// or placed between device pixels blends its texels; the sampling is set
// only when it changes and such draws batch apart.
TEST_F(CanvasBatching, PicturesDrawnTexelForPixelAreSampledNearest)
{
    const auto t = make_texture(render::kind_opaque);
    struct draw_case {
        double ratio;
        pix::recti target;
        pix::recti source;
        bool nearest;
    };
    const draw_case cases[] = {
        {1, {10, 10, 74, 74}, {0, 0, 64, 64}, true},
        {1, {10, 10, 73, 74}, {0, 0, 64, 64}, false},  // squeezed by a texel
        {2, {10, 10, 42, 42}, {0, 0, 64, 64}, true},
        {2, {10, 10, 74, 74}, {0, 0, 64, 64}, false},  // stretched
        {1.5, {10, 10, 42, 42}, {0, 0, 48, 48}, true},
        {1.5, {11, 10, 43, 42}, {0, 0, 48, 48}, false},  // between device pixels
    };
    for (const draw_case& c : cases) {
        m_canvas.set_pixel_ratio(c.ratio);
        m_canvas.begin_paint(0);
        m_canvas.draw_texture(t, c.target, c.source, white);
        ASSERT_EQ(batch_count(), 1u);
        EXPECT_EQ(m_canvas.batches()[0].nearest, c.nearest) << "ratio " << c.ratio << ", target width "
                                                            << c.target.width();
    }
    m_canvas.set_pixel_ratio(1);
    m_canvas.begin_paint(0);
    m_canvas.draw_texture(t, {0, 0, 64, 64}, {0, 0, 64, 64}, white);
    m_canvas.draw_texture(t, {64, 0, 128, 64}, {0, 0, 64, 64}, white);
    m_canvas.draw_texture(t, {0, 64, 32, 96}, {0, 0, 64, 64}, white);
    EXPECT_EQ(batch_count(), 2u);
    m_canvas.render_frame();
    std::vector<bool> sampling;
    for (const call& c : m_gpu->calls())
        if (c.kind == call::sampling)
            sampling.push_back(c.blend);
    EXPECT_EQ(sampling, (std::vector<bool>{true, false}));
}
