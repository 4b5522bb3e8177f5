// tests/render/canvas_text_test.cpp: glyph-atlas text on the recording
// backend: which quads a text makes, clipping with the fading last glyph,
// and atlas growth.
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "render/render_font.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const render::color ink{0.2f, 0.4f, 0.6f, 1};

class CanvasText : public testing::Test {
protected:
    CanvasText()
    {
        auto backend = std::make_unique<render::recording_backend>();
        m_gpu = backend.get();
        m_canvas.create_device(std::move(backend), true);
        m_canvas.resize(1000, 1000);
        m_canvas.begin_paint(0);
    }

    std::vector<render::vertex> all_vertices() const
    {
        std::vector<render::vertex> out;
        for (const auto& b : m_canvas.batches())
            out.insert(out.end(), b.vertices.begin(), b.vertices.end());
        return out;
    }

    int line_height() { return ui::metrics_for(0).line_height(); }

    render::canvas m_canvas;
    render::recording_backend* m_gpu = nullptr;
};

TEST_F(CanvasText, OneQuadPerVisibleCharacterInOneBatch)
{
    m_canvas.draw_text("ab c", {0, 0, 500, 100}, 0, ui::align_left, ink);
    ASSERT_EQ(m_canvas.batches().size(), 1u);
    EXPECT_EQ(m_canvas.batches()[0].shader, render::pixel_shader::glyph);
    EXPECT_EQ(all_vertices().size(), 18u) << "the blank makes no quad";
    for (const auto& v : all_vertices())
        EXPECT_FLOAT_EQ(v.a, 1) << "nothing fades when the text fits";
}

TEST_F(CanvasText, RectangleLowerThanALineDrawsNothing)
{
    m_canvas.draw_text("abc", {0, 0, 500, line_height() - 1}, 0, ui::align_wrap, ink);
    EXPECT_TRUE(m_canvas.batches().empty());
    m_canvas.draw_text("abc", {0, 0, 500, line_height()}, 0, ui::align_wrap, ink);
    EXPECT_EQ(all_vertices().size(), 18u);
}

TEST_F(CanvasText, OverlongLineIsCutAndItsLastGlyphFades)
{
    const std::string text = "mmmmmmmmmmmmmmmmmmmm";
    const int m = ui::metrics_for(0).advance(U'm');
    const int room = m * 5 + m / 2;  // five and a half characters
    m_canvas.draw_text(text, {100, 0, 100 + room, 100}, 0, ui::align_left, ink);
    const auto v = all_vertices();
    ASSERT_EQ(v.size(), 5u * 6) << "cut before the sixth character";
    const auto* last = &v[4 * 6];
    EXPECT_FLOAT_EQ(last[0].a, 1);  // left edge keeps the colour
    EXPECT_FLOAT_EQ(last[1].a, 1);
    EXPECT_FLOAT_EQ(last[2].a, 0);  // right edge fades out
    EXPECT_FLOAT_EQ(last[3].a, 0);
    EXPECT_FLOAT_EQ(last[4].a, 0);
    EXPECT_FLOAT_EQ(last[5].a, 1);
    EXPECT_FLOAT_EQ(v[2].a, 1) << "earlier glyphs do not fade";
    // The first glyph's cell starts the margin left of the rectangle.
    EXPECT_FLOAT_EQ(v[0].x, (100.0f - render::render_font::glyph_margin) / 1000);
}

TEST_F(CanvasText, WrappedLinesAreStackedByLineHeight)
{
    const int h = line_height();
    m_canvas.draw_text("a\nb", {0, 10, 500, 10 + 3 * h}, 0, ui::align_wrap, ink);
    const auto v = all_vertices();
    ASSERT_GE(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[1].y, 10.0f / 1000);                    // "a" at the top
    EXPECT_FLOAT_EQ(v[v.size() - 5].y, (10.0f + h) / 1000);   // "b" one line down
}

TEST_F(CanvasText, EmojiIsOneGlyphNeverQuestionMarks)
{
    m_canvas.draw_text("\xF0\x9F\x98\x80", {0, 0, 500, 100}, 0, ui::align_left, ink);
    EXPECT_EQ(all_vertices().size(), 6u);
    EXPECT_EQ(m_canvas.font(0).cached_glyphs(), 1u);
}

TEST_F(CanvasText, AtlasGrowsToItsLimitThenDrawsUncached)
{
    // Large glyphs of kind 2 fill a 256 atlas after a few characters.
    render::render_font& font = m_canvas.font(2);
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c)
        text += {c, static_cast<char>(c + 32)};
    m_canvas.draw_text(text, {0, 0, 5000, 1000}, 2, ui::align_left, ink);
    EXPECT_GT(font.atlas_size(), render::render_font::first_atlas_size);
    EXPECT_EQ(all_vertices().size(), 52u * 6) << "every glyph is drawn after the growth";

    // Many distinct characters overflow even the largest atlas; they are
    // still drawn, from textures of their own, and nothing is uploaded
    // outside its texture.
    std::string many;
    for (char32_t c = 0x400; c < 0x4A0; ++c) {  // Cyrillic
        many += static_cast<char>(0xC0 | (c >> 6));
        many += static_cast<char>(0x80 | (c & 0x3F));
    }
    m_canvas.begin_paint(1);
    m_canvas.draw_text(many, {0, 0, 100000, 1000}, 2, ui::align_left, ink);
    m_canvas.draw_text(text, {0, 0, 100000, 1000}, 2, ui::align_left, ink);
    EXPECT_EQ(font.atlas_size(), render::render_font::max_atlas_size);
    EXPECT_GT(m_canvas.batches().size(), 1u);
    int drawn = 0;
    for (const auto& b : m_canvas.batches())
        drawn += static_cast<int>(b.vertices.size()) / 6;
    EXPECT_GE(drawn, 0xA0 - 10 + 52) << "almost every character has a glyph";
    EXPECT_EQ(m_gpu->uploads().empty(), false);
    for (const auto& u : m_gpu->uploads()) {
        EXPECT_LE(u.x + u.width, render::render_font::max_atlas_size);
        EXPECT_LE(u.y + u.height, render::render_font::max_atlas_size);
    }
}

TEST_F(CanvasText, MeasureTextReadsAtMost2000Characters)
{
    const int x = ui::metrics_for(0).advance(U'x');
    const pix::sizei size = m_canvas.measure_text(std::string(2500, 'x'), {1'000'000, 0}, 0, ui::align_left);
    EXPECT_EQ(size.cx, 2000 * x);
}

}  // namespace
