// tests/render/canvas_text_test.cpp: atlas text on the recording backend:
// which quads a text makes (a line each from the line atlas, a glyph each
// for a line too wide for it), clipping with the fading last glyph, and
// atlas growth.
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "render/render_font.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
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

TEST_F(CanvasText, OneQuadPerLineInOneBatch)
{
    m_canvas.draw_text("ab c", {0, 0, 500, 100}, 0, ui::align_left, ink);
    m_canvas.draw_text("de", {0, 100, 500, 200}, 0, ui::align_left, ink);
    ASSERT_EQ(m_canvas.batches().size(), 1u) << "both lines come from the line atlas";
    EXPECT_EQ(m_canvas.batches()[0].shader, render::pixel_shader::texture);
    EXPECT_EQ(all_vertices().size(), 12u) << "a quad per line, not per character";
    for (const auto& v : all_vertices())
        EXPECT_FLOAT_EQ(v.a, 1) << "nothing fades when the text fits";

    // Shown again, the lines are neither shaped nor uploaded again.
    const auto uploads = m_gpu->uploads().size();
    m_canvas.begin_paint(1);
    m_canvas.draw_text("ab c", {0, 0, 500, 100}, 0, ui::align_left, ink);
    m_canvas.draw_text("de", {0, 100, 500, 200}, 0, ui::align_left, ink);
    EXPECT_EQ(all_vertices().size(), 12u);
    EXPECT_EQ(m_gpu->uploads().size(), uploads);
}

TEST_F(CanvasText, RectangleLowerThanALineDrawsNothing)
{
    m_canvas.draw_text("abc", {0, 0, 500, line_height() - 1}, 0, ui::align_wrap, ink);
    EXPECT_TRUE(m_canvas.batches().empty());
    m_canvas.draw_text("abc", {0, 0, 500, line_height()}, 0, ui::align_wrap, ink);
    EXPECT_EQ(all_vertices().size(), 6u);
}

TEST_F(CanvasText, OverlongLineIsCutAndItsLastGlyphFades)
{
    const std::string text = "mmmmmmmmmmmmmmmmmmmm";
    // The shaped run puts the n-th 'm' at (n - 1) x its fractional advance;
    // the layout's width of n of them is n advances rounded up.
    const double m = ui::metrics_for(0).fine_advance(U'm') / 64.0;
    const auto width_of = [m](double n) { return static_cast<int>(std::ceil(n * m)); };
    const int room = width_of(5.5);  // five and a half characters
    m_canvas.draw_text(text, {100, 0, 100 + room, 100}, 0, ui::align_left, ink);
    const auto v = all_vertices();
    ASSERT_EQ(v.size(), 2u * 6) << "the line before its last glyph, and the last glyph";
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(v[i].a, 1) << "earlier glyphs do not fade";
    const auto* last = &v[6];
    EXPECT_FLOAT_EQ(last[0].a, 1);  // left edge keeps the colour
    EXPECT_FLOAT_EQ(last[1].a, 1);
    EXPECT_FLOAT_EQ(last[2].a, 0);  // right edge fades out
    EXPECT_FLOAT_EQ(last[3].a, 0);
    EXPECT_FLOAT_EQ(last[4].a, 0);
    EXPECT_FLOAT_EQ(last[5].a, 1);
    // The fading part starts at the fifth character's cell, and nothing is
    // drawn past the fifth character: cut before the sixth.
    const double margin = render::render_font::glyph_margin;
    EXPECT_NEAR(last[0].x * 1000, 100 + 4 * m - margin, 0.5);
    EXPECT_LE(last[2].x * 1000, 100 + width_of(5) + margin);
    EXPECT_GE(v[0].x * 1000, 100 - margin) << "the line starts at the rectangle";
}

TEST_F(CanvasText, WrappedLinesAreStackedByLineHeight)
{
    const int h = line_height();
    m_canvas.draw_text("a\na", {0, 10, 500, 10 + 3 * h}, 0, ui::align_wrap, ink);
    const auto v = all_vertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_GE(v[1].y * 1000, 10.0f) << "the first line at the top";
    EXPECT_FLOAT_EQ(v[7].y * 1000 - v[1].y * 1000, static_cast<float>(h)) << "the second one line down";
}

TEST_F(CanvasText, EmojiIsOneGlyphNeverQuestionMarks)
{
    m_canvas.draw_text("\xF0\x9F\x98\x80", {0, 0, 500, 100}, 0, ui::align_left, ink);
    EXPECT_EQ(all_vertices().size(), 6u);
    EXPECT_EQ(m_canvas.font(0).shape(U"\U0001F600").glyphs.size(), 1u);
}

// A file name in Hebrew reads as the program's text fields show it: the
// Hebrew words first (on the left, each read right to left) and ".jpg"
// after them, not ".jpg" put in front as a right-to-left line would.
TEST_F(CanvasText, AHebrewNameKeepsItsExtensionOnTheRight)
{
    std::set<std::uint64_t> latin;
    for (const auto& g : m_canvas.font(0).shape(U"jpg").glyphs)
        latin.insert(g.key);
    const std::vector<render::render_font::shaped_glyph> line =
        m_canvas.font(0).shape(U"\u05EA\u05DE\u05D5\u05E0\u05D4 \u05E9\u05DC \u05D7\u05D5\u05E3.jpg").glyphs;
    float hebrew_right = -1e9f, latin_left = 1e9f;
    int latin_count = 0;
    for (const auto& g : line) {
        if (latin.count(g.key) != 0) {
            latin_left = std::min(latin_left, g.x);
            ++latin_count;
        } else {
            hebrew_right = std::max(hebrew_right, g.x);
        }
    }
    ASSERT_EQ(latin_count, 3) << "j, p and g";
    EXPECT_GT(latin_left, hebrew_right) << "the extension comes after the Hebrew words";
}

// Every upload lies inside the texture it goes to.
void expect_uploads_inside(const render::recording_backend& gpu, int side)
{
    ASSERT_FALSE(gpu.uploads().empty());
    for (const auto& u : gpu.uploads()) {
        EXPECT_LE(u.x + u.width, side);
        EXPECT_LE(u.y + u.height, side);
    }
}

TEST_F(CanvasText, LineAtlasGrowsThenStartsAfreshAndEveryLineIsDrawn)
{
    render::render_font& font = m_canvas.font(2);
    // Distinct large lines: the first atlas fills after a few of them.
    const auto draw_lines = [&](int first, int count) {
        for (int i = first; i < first + count; ++i)
            m_canvas.draw_text("Line number " + std::to_string(i) + " of many", {0, 0, 5000, 1000}, 2,
                               ui::align_left, ink);
    };
    draw_lines(0, 40);
    EXPECT_GT(font.line_atlas_size(), render::render_font::first_line_atlas_size);
    EXPECT_EQ(all_vertices().size(), 40u * 6) << "every line is drawn after the growth";

    // Past the largest atlas's room the atlas starts afresh; each line is
    // still drawn once, and nothing is written outside a texture.
    m_canvas.begin_paint(1);
    draw_lines(1000, 3000);
    EXPECT_EQ(font.line_atlas_size(), render::render_font::max_line_atlas_size);
    EXPECT_EQ(all_vertices().size(), 3000u * 6);
    expect_uploads_inside(*m_gpu, render::render_font::max_line_atlas_size);
}

TEST_F(CanvasText, LineWiderThanTheLineAtlasIsDrawnGlyphByGlyph)
{
    render::render_font& font = m_canvas.font(2);
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c)
        text += {c, static_cast<char>(c + 32)};
    std::string wide;
    while (wide.size() < 1000 && m_canvas.measure_text(wide, {1'000'000, 0}, 2, ui::align_left).cx <=
                                     render::render_font::max_line_atlas_size)
        wide += text;
    m_canvas.draw_text(wide, {0, 0, 1'000'000, 1000}, 2, ui::align_left, ink);
    EXPECT_EQ(all_vertices().size(), wide.size() * 6) << "a quad per glyph";
    EXPECT_EQ(m_canvas.batches().front().shader, render::pixel_shader::glyph);
    EXPECT_GT(font.atlas_size(), render::render_font::first_atlas_size) << "the glyph atlas grew";

    // Many distinct characters overflow even the largest glyph atlas; they
    // are still drawn, from textures of their own.
    std::string many;
    for (char32_t c = 0x400; c < 0x4A0; ++c) {  // Cyrillic
        many += static_cast<char>(0xC0 | (c >> 6));
        many += static_cast<char>(0x80 | (c & 0x3F));
    }
    while (many.size() < 2000 && m_canvas.measure_text(many, {1'000'000, 0}, 2, ui::align_left).cx <=
                                     render::render_font::max_line_atlas_size)
        many += many;
    m_canvas.begin_paint(1);
    m_canvas.draw_text(many, {0, 0, 1'000'000, 1000}, 2, ui::align_left, ink);
    EXPECT_EQ(font.atlas_size(), render::render_font::max_atlas_size);
    EXPECT_GT(m_canvas.batches().size(), 1u);
    int drawn = 0;
    for (const auto& b : m_canvas.batches())
        drawn += static_cast<int>(b.vertices.size()) / 6;
    EXPECT_GE(drawn, 0xA0 - 10) << "almost every character has a glyph";
    for (const auto& u : m_gpu->uploads()) {
        const auto side = std::max(render::render_font::max_atlas_size, render::render_font::max_line_atlas_size);
        EXPECT_LE(u.x + u.width, side);
        EXPECT_LE(u.y + u.height, side);
    }
}

TEST_F(CanvasText, MeasureTextReadsAtMost2000Characters)
{
    const int x = ui::metrics_for(0).fine_advance(U'x');  // 64ths of a pixel
    const pix::sizei size = m_canvas.measure_text(std::string(2500, 'x'), {1'000'000, 0}, 0, ui::align_left);
    EXPECT_EQ(size.cx, (2000 * x + 63) / 64);
}

}  // namespace
