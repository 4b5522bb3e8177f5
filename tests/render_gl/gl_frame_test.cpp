// tests/render_gl/gl_frame_test.cpp: real frames on Mesa's llvmpipe under
// Xvfb, with "UseGpu" off (software rendering asked for before the
// application starts). Pixels are read back and compared with a tolerance.
#include "media/surface.h"
#include "media/surface_scaler.h"
#include "platform/software_rendering.h"
#include "render/canvas.h"
#include "render/offscreen_target.h"
#include "render/picture_atlas.h"
#include "render/render_font.h"
#include "render/render_window.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "support/event_pump.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class gl_environment final : public testing::Environment {
public:
    void SetUp() override
    {
        platform::prefer_software_rendering();  // "UseGpu" off
        static int argc = 1;
        static char name[] = "tests_render_gl";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new gl_environment);

constexpr int frame_width = 256;
constexpr int frame_height = 160;

// Each channel of the pixel at (x, y) within `tolerance` of (r, g, b).
testing::AssertionResult pixel_near(const QImage& frame, int x, int y, int r, int g, int b, int tolerance = 6)
{
    const QRgb p = frame.pixel(x, y);
    if (std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
        std::abs(qBlue(p) - b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << qRed(p) << ", " << qGreen(p)
                                       << ", " << qBlue(p) << "), expected about (" << r << ", " << g << ", " << b
                                       << ")";
}

class GlFrame : public testing::Test {
protected:
    void SetUp() override
    {
        auto target = render::offscreen_target::make(frame_width, frame_height);
        ASSERT_TRUE(target) << target.text();
        m_target = std::move(*target);
        auto backend = m_target->make_backend();
        ASSERT_TRUE(backend) << backend.text();
        m_canvas.create_device(std::move(*backend), /*use_gpu=*/false);
        m_canvas.resize(frame_width, frame_height);
        m_canvas.begin_paint(0);
    }

    void TearDown() override
    {
        if (m_target)
            m_target->make_current();
        m_canvas.release_device();
    }

    QImage draw()
    {
        m_canvas.render_frame();
        return m_target->read_back();
    }

    std::unique_ptr<render::offscreen_target> m_target;
    render::canvas m_canvas;
};

TEST_F(GlFrame, SoftwareRenderingRunsOnLlvmpipeWithAnimationsOff)
{
    ASSERT_NE(m_canvas.device(), nullptr);
    EXPECT_NE(m_canvas.device()->renderer_name().find("llvmpipe"), std::string::npos)
        << m_canvas.device()->renderer_name();
    EXPECT_TRUE(m_canvas.device()->is_software());
    EXPECT_FALSE(m_canvas.animates());
}

TEST_F(GlFrame, FillTextureYuvAndTextReadBack)
{
    const render::color white{1, 1, 1, 1};
    // A filled square, half-transparent blue over its right half.
    m_canvas.fill_rect({0, 0, 64, 64}, {0.8f, 0.1f, 0.1f, 1}, {0.8f, 0.1f, 0.1f, 1});
    m_canvas.fill_rect({32, 0, 64, 64}, {0, 0, 1, 0.5f}, {0, 0, 1, 0.5f});

    // A texture from a surface: left half green, right half blue (BGRA bytes);
    // without alpha the fourth byte is ignored.
    pix::surface picture;
    ASSERT_TRUE(picture.allocate(16, 16, /*has_alpha=*/false));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = picture.row(y) + x * 4;
            const bool left = x < 8;
            p[0] = left ? 0 : 255, p[1] = left ? 255 : 0, p[2] = 0, p[3] = 0;
        }
    auto rgb = m_canvas.create_texture(picture);
    ASSERT_EQ(rgb.kind(), render::kind_opaque);
    m_canvas.draw_texture(rgb, {64, 0, 128, 64}, {0, 0, 16, 16}, white);

    // A packed YUV frame of BT.601 red: bytes V, U, Y, unused.
    auto yuv = m_canvas.create_empty_texture({8, 8}, render::kind_packed_yuv);
    ASSERT_FALSE(yuv.is_empty());
    std::uint8_t packed[8 * 8 * 4];
    for (int i = 0; i < 64; ++i)
        packed[i * 4] = 240, packed[i * 4 + 1] = 90, packed[i * 4 + 2] = 81, packed[i * 4 + 3] = 0;
    m_canvas.update_texture(yuv, packed, 8 * 4);
    m_canvas.draw_texture(yuv, {128, 0, 192, 64}, {0, 0, 8, 8}, white);

    // Text: white 'M's in the lower band.
    m_canvas.draw_text("MMMM", {8, 80, 250, 150}, 2, ui::align_left, white);

    const QImage frame = draw();
    EXPECT_TRUE(pixel_near(frame, 16, 32, 204, 26, 26)) << "fill";
    EXPECT_TRUE(pixel_near(frame, 48, 32, 102, 13, 140)) << "blended half over the fill";
    EXPECT_TRUE(pixel_near(frame, 72, 32, 0, 255, 0)) << "texture, left half";
    EXPECT_TRUE(pixel_near(frame, 120, 32, 0, 0, 255)) << "texture, right half";
    EXPECT_TRUE(pixel_near(frame, 160, 32, 255, 0, 0, 8)) << "YUV frame";
    EXPECT_TRUE(pixel_near(frame, 220, 32, 0, 0, 0)) << "clear colour";

    // The text band holds bright glyph pixels, and none past its advance.
    const int text_width = m_canvas.measure_text("MMMM", {1000, 0}, 2, ui::align_left).cx;
    int bright = 0;
    for (int y = 80; y < 150; ++y)
        for (int x = 0; x < frame_width; ++x)
            if (qGreen(frame.pixel(x, y)) > 200) {
                ++bright;
                EXPECT_LT(x, 8 + text_width + 4) << "glyph ink past the text's advance";
            }
    EXPECT_GT(bright, 200) << "the glyphs were drawn";
}

TEST_F(GlFrame, ShadowDarkensAlongTheQuadAndIconsTakeTheColour)
{
    const render::color grey{0.5f, 0.5f, 0.5f, 1};
    m_canvas.fill_rect({0, 0, frame_width, frame_height}, grey, grey);
    const pix::quadd q = pix::quadd::of_size(80, 80).translate(40, 40);
    m_canvas.draw_shadow(q, 20, 255, false);
    m_canvas.draw_icon(98, 180, 60, /*small=*/false, {1, 1, 0, 1});  // the dot, yellow

    const QImage frame = draw();
    EXPECT_TRUE(pixel_near(frame, 5, 5, 128, 128, 128, 3)) << "far from the quad";
    const int next_to_edge = qRed(frame.pixel(80, 38));
    const int outer = qRed(frame.pixel(80, 22));
    EXPECT_LT(next_to_edge, 90) << "darkest along the quad's edge";
    EXPECT_GT(outer, next_to_edge) << "fading outward";
    EXPECT_TRUE(pixel_near(frame, 196, 76, 255, 255, 0, 10)) << "icon centre";
    EXPECT_TRUE(pixel_near(frame, 181, 61, 128, 128, 128, 10)) << "icon corner stays clear";
}

// A picture of one colour (red, green, blue bytes), opaque.
pix::surface solid(int width, int height, int r, int g, int b)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(width, height, /*has_alpha=*/false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = s.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(b), p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(r), p[3] = 0;
        }
    return s;
}

// Pictures of several sizes share one small page; each is drawn, scaled
// up, into its own cell. Then a frame needs more room than the page has:
// the page is evicted and refilled, and a picture whose cell went stale is
// made again. Every cell shows its own picture to its edges, with nothing
// of a neighbour in the page bleeding in.
TEST_F(GlFrame, AtlasDrawsEachPictureInItsCellAlsoAfterEviction)
{
    struct sample {
        int w, h, r, g, b;
    };
    const auto check = [&](const QImage& frame, const sample& s, const pix::recti& cell, const char* what) {
        for (const auto& [x, y] : {std::pair{cell.left + 1, cell.top + 1}, {cell.right - 2, cell.bottom - 2},
                                   {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}})
            EXPECT_TRUE(pixel_near(frame, x, y, s.r, s.g, s.b, 8)) << what;
    };
    const auto cell_of = [](int i) { return pix::recti{4 + i * 50, 40, 4 + i * 50 + 40, 80}; };
    const render::color white{1, 1, 1, 1};
    render::picture_atlas atlas(64, 1);

    const sample first[] = {{20, 12, 255, 0, 0}, {12, 20, 0, 255, 0}, {24, 24, 0, 0, 255}, {10, 10, 255, 255, 0}};
    std::vector<render::texture> made;
    atlas.begin_frame();
    for (const sample& s : first)
        made.push_back(atlas.add(*m_canvas.device(), solid(s.w, s.h, s.r, s.g, s.b)));
    ASSERT_EQ(atlas.pages(), 1);
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(atlas.use(made[i]));
        EXPECT_EQ(made[i].gpu(), made[0].gpu()) << "one page";
        m_canvas.draw_texture(made[i], cell_of(static_cast<int>(i)), {0, 0, made[i].width(), made[i].height()},
                              white);
    }
    QImage frame = draw();
    for (std::size_t i = 0; i < made.size(); ++i)
        check(frame, first[i], cell_of(static_cast<int>(i)), "first frame");

    m_canvas.begin_paint(1);
    atlas.begin_frame();
    const sample second[] = {{30, 30, 0, 255, 255}, {30, 30, 255, 0, 255}, {30, 30, 255, 255, 255},
                             {30, 30, 128, 128, 128}};
    std::vector<render::texture> refill;
    for (const sample& s : second) {
        refill.push_back(atlas.add(*m_canvas.device(), solid(s.w, s.h, s.r, s.g, s.b)));
        ASSERT_TRUE(atlas.use(refill.back()));
    }
    EXPECT_EQ(atlas.evictions(), 1);
    EXPECT_FALSE(atlas.use(made[0])) << "the red picture's cell went with the page";
    for (std::size_t i = 0; i < refill.size(); ++i)
        m_canvas.draw_texture(refill[i], cell_of(static_cast<int>(i)), {0, 0, 30, 30}, white);
    // Made again as the grid does: the page is full and drawn in this
    // frame, so the red picture gets a texture of its own.
    made[0] = atlas.add(*m_canvas.device(), solid(first[0].w, first[0].h, first[0].r, first[0].g, first[0].b));
    ASSERT_TRUE(atlas.use(made[0]));
    const pix::recti red_cell{4, 100, 44, 140};
    m_canvas.draw_texture(made[0], red_cell, {0, 0, made[0].width(), made[0].height()}, white);
    frame = draw();
    for (std::size_t i = 0; i < refill.size(); ++i)
        check(frame, second[i], cell_of(static_cast<int>(i)), "after the eviction");
    check(frame, first[0], red_cell, "made again");
}

// Makes `target`, an offscreen target `ratio` times the frame's size, and
// lays `canvas` out over it in logical pixels with a paint begun; false
// (the failure reported) when the target or its backend cannot be made.
// The caller declares `target` before `canvas`, so that the canvas lets
// its textures go while the target's context still exists.
bool begin_frame_at(std::unique_ptr<render::offscreen_target>& target, render::canvas& canvas, int ratio)
{
    auto made = render::offscreen_target::make(ratio * frame_width, ratio * frame_height);
    if (!made) {
        ADD_FAILURE() << made.text();
        return false;
    }
    target = std::move(*made);
    auto backend = target->make_backend();
    if (!backend) {
        ADD_FAILURE() << backend.text();
        return false;
    }
    canvas.create_device(std::move(*backend), /*use_gpu=*/false);
    canvas.resize(frame_width, frame_height);
    canvas.set_pixel_ratio(ratio);
    canvas.begin_paint(0);
    return true;
}

// At a device pixel ratio of 2 the canvas is laid out in logical pixels and
// drawn over the whole device-sized target: a fill of the logical bottom
// right quarter lands in the device's bottom right quarter, and text comes
// out at twice the logical line height.
TEST(GlPixelRatio, FrameAtRatioTwoCoversTheWholeTarget)
{
    std::unique_ptr<render::offscreen_target> target;
    render::canvas canvas;
    ASSERT_TRUE(begin_frame_at(target, canvas, 2));
    const render::color red{1, 0, 0, 1}, white{1, 1, 1, 1};
    canvas.fill_rect({frame_width / 2, frame_height / 2, frame_width, frame_height}, red, red);
    canvas.draw_text("MMMM", {0, 0, frame_width, 60}, 2, ui::align_left, white);
    canvas.render_frame();
    const QImage frame = target->read_back();
    ASSERT_EQ(frame.width(), 2 * frame_width);
    EXPECT_TRUE(pixel_near(frame, 2 * frame_width - 2, 2 * frame_height - 2, 255, 0, 0)) << "bottom right";
    EXPECT_TRUE(pixel_near(frame, frame_width + 2, frame_height + 2, 255, 0, 0)) << "middle";
    EXPECT_TRUE(pixel_near(frame, frame_width - 4, frame_height - 4, 0, 0, 0)) << "left of and above the fill";

    int top = 1 << 30, bottom = -1;
    for (int y = 0; y < 2 * 60; ++y)
        for (int x = 0; x < 2 * frame_width; ++x)
            if (qGreen(frame.pixel(x, y)) > 128)
                top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, 0) << "the text was drawn";
    const QFontMetrics metrics(ui::get_font(2));
    EXPECT_GT(bottom - top, metrics.capHeight() * 2 - 4) << "glyphs at device size, not logical";
    target->make_current();
    canvas.release_device();
}

// Right-to-left, joined and combining text on the canvas looks as Qt draws
// the same text: in visual order, joined, the accent on its letter.
TEST_F(GlFrame, ShapedTextMatchesQtsOwnRendering)
{
    const struct {
        const char* name;
        const char* utf8;
    } cases[] = {
        {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
        {"combining accent", "Cafe\xCC\x81"},
    };
    const render::color white{1, 1, 1, 1};
    const pix::recti r{10, 10, frame_width - 10, frame_height - 10};
    for (const auto& c : cases) {
        m_canvas.begin_paint(0);
        m_canvas.fill_rect({0, 0, frame_width, frame_height}, {0, 0, 0, 1}, {0, 0, 0, 1});
        m_canvas.draw_text(c.utf8, r, 2, ui::align_left, white);
        const QImage ours = draw().convertToFormat(QImage::Format_RGB32);

        QImage qt(frame_width, frame_height, QImage::Format_RGB32);
        qt.fill(Qt::black);
        {
            QPainter painter(&qt);
            painter.setPen(Qt::white);
            painter.setFont(ui::get_font(2));
            const int line = ui::metrics_for(2).line_height();
            painter.drawText(QPoint(r.left, r.top + (r.height() - line) / 2 + QFontMetrics(ui::get_font(2)).ascent()),
                             QString::fromUtf8(c.utf8));
        }
        int ink = 0, differing = 0;
        for (int y = 0; y < frame_height; ++y)
            for (int x = 0; x < frame_width; ++x) {
                const int a = qGray(ours.pixel(x, y)), b = qGray(qt.pixel(x, y));
                ink += b > 128;
                differing += std::abs(a - b) > 128;
            }
        ASSERT_GT(ink, 20) << c.name;
        EXPECT_LE(differing, ink / 25) << c.name;
    }
}

}  // namespace

namespace {

// A view that fills its canvas with one colour.
class fill_view final : public render::null_window_view {
public:
    void render(render::canvas& target, render::window_tool_i*) override
    {
        const render::color red{1, 0, 0, 1};
        target.fill_rect(target.bounds(), red, red);
    }
};

using test_support::pump_until;

// Shows `window` at 320 x 240, drawing `view`; with `gpu` waits (at most
// 10 s) until its surface has drawn with OpenGL.
void show_drawing(render::render_window& window, render::window_view_i& view, bool gpu = true)
{
    window.set_view(&view);
    window.resize(320, 240);
    window.show();
    if (gpu)
        (void)pump_until([&] { return window.draws_with_gpu(); }, 10'000);
}

// The window made with the probe's answer from its own thread draws with
// OpenGL.
TEST(GlRenderWindow, PaintsTheViewWithTheVignette)
{
    render::null_window_state state;
    std::atomic<bool> animate{true};
    fill_view view;
    render::render_window window(state, animate, render::opengl_probe::start(), /*use_gpu=*/false);
    show_drawing(window, view);
    const QImage shot = window.grab_frame();
    ASSERT_TRUE(window.draws_with_gpu());
    EXPECT_TRUE(pixel_near(shot, 160, 120, 255, 0, 0)) << "the view's fill";
    EXPECT_LT(qRed(shot.pixel(1, 120)), 120) << "the band along the edge is darkened";
    EXPECT_GT(qRed(shot.pixel(60, 120)), qRed(shot.pixel(10, 120))) << "and clears inward";
}

// The window is built while the probe still asks, without waiting for it,
// and takes its answer when it shows: with yes, it draws with OpenGL.
TEST(GlRenderWindow, IsBuiltBeforeTheProbeAnswersAndDrawsOnceShown)
{
    render::null_window_state state;
    std::atomic<bool> animate{true};
    fill_view view;
    std::promise<bool> answer;
    // Answers after a generous time unless the test answers first: a window
    // that waited for the probe in its constructor is then caught, not hung.
    std::mutex lock;
    std::condition_variable cancelled;
    bool built = false;
    bool answered_late = false;
    std::thread watchdog([&] {
        std::unique_lock hold(lock);
        if (!cancelled.wait_for(hold, std::chrono::seconds(20), [&] { return built; })) {
            answered_late = true;
            answer.set_value(true);
        }
    });
    render::render_window window(state, animate, render::opengl_probe::waiting_for(answer.get_future().share()),
                                 /*use_gpu=*/false);
    {
        const std::lock_guard hold(lock);
        built = true;
    }
    cancelled.notify_one();
    watchdog.join();
    ASSERT_FALSE(answered_late) << "the window waited for the probe while it was built";
    EXPECT_FALSE(window.draws_with_gpu()) << "no surface before the answer";
    answer.set_value(true);
    show_drawing(window, view);
    const QImage shot = window.grab_frame();
    ASSERT_TRUE(window.draws_with_gpu());
    EXPECT_TRUE(pixel_near(shot, 160, 120, 255, 0, 0)) << "the view's fill";
}

// How a window made with a probe's answer painted: 0 with the explanation
// on the window background, else what went wrong.
int fallback_paint_fault(const render::opengl_probe& opengl)
{
    if (opengl.available())
        return 1;  // the probe found OpenGL
    render::null_window_state state;
    std::atomic<bool> animate{true};
    fill_view view;
    render::render_window window(state, animate, opengl, /*use_gpu=*/false);
    show_drawing(window, view, /*gpu=*/false);
    if (window.draws_with_gpu())
        return 2;
    const QImage shot = window.grab_frame();
    if (!pixel_near(shot, 2, 2, 0x77, 0x77, 0x77))
        return 3;  // not the window background
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 0x40)
                return 0;  // the text's ink
    return 4;
}

// On a display without OpenGL (here Qt's xcb platform without its GL
// integration, as with an X server that has no GLX) the probe's thread
// answers no and the window paints the explanation. In a child process:
// the platform chooses its GL integration when the application starts.
TEST(GlRenderWindow, WithoutOpenGLTheProbeAnswersNoAndTheWindowExplains)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test_support::scoped_env no_gl;
    no_gl.set("QT_XCB_GL_INTEGRATION", "none");
    // _Exit: the child leaves without taking its application apart.
    EXPECT_EXIT(std::_Exit(fallback_paint_fault(render::opengl_probe::start())), testing::ExitedWithCode(0), "");
}

// Fills the window with one colour and a "video" rectangle with another,
// as a view under a playing video does.
class video_view final : public render::null_window_view {
public:
    void render(render::canvas& target, render::window_tool_i*) override
    {
        target.fill_rect(target.bounds(), around, around);
        target.fill_rect(video, picture, picture);
    }
    pix::recti video{100, 60, 220, 180};
    render::color around{1, 0, 0, 1};
    render::color picture{0, 1, 0, 1};
};

// Each frame is drawn whole on the surface: a frame asked for while a video
// plays shows the view as it now is, its picture and all around it.
TEST(GlRenderWindow, EveryFrameIsDrawnWhole)
{
    render::null_window_state state;
    std::atomic<bool> animate{true};
    video_view view;
    render::render_window window(state, animate, render::opengl_probe::start(), /*use_gpu=*/false);
    show_drawing(window, view);
    ASSERT_TRUE(window.draws_with_gpu());
    ASSERT_TRUE(pixel_near(window.grab_frame(), 160, 120, 0, 255, 0)) << "the first picture";

    view.picture = {0, 0, 1, 1};
    view.around = {0, 1, 1, 1};
    window.request_frame();
    const QImage second = window.grab_frame();
    EXPECT_TRUE(pixel_near(second, 160, 120, 0, 0, 255)) << "the next picture";
    // Outside the video every pixel lies in the darkened band along the
    // edges: the colour is told by its strongest channels.
    const QRgb beside = second.pixel(60, 120);
    EXPECT_TRUE(qGreen(beside) > 60 && qBlue(beside) > 60 && qRed(beside) < 10) << "and the rest anew";
}

// A view that keeps where the pointer last moved over it.
class pointer_view final : public render::null_window_view {
public:
    void on_mouse_move(QPoint point, render::key_modifiers) override { last_move = point; }
    QPoint last_move{-1, -1};
};

// The surface is a window of its own on the X server, above the render
// window: the server's pointer events over it still reach the view, in the
// render window's coordinates. The pointer is moved by the server itself
// (a warp), so the events come as a user's would.
TEST(GlRenderWindow, ThePointerOverTheSurfaceReachesTheView)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        GTEST_SKIP() << "needs an X server (runs under Xvfb)";
    render::null_window_state state;
    std::atomic<bool> animate{true};
    pointer_view view;
    render::render_window window(state, animate, render::opengl_probe::start(), /*use_gpu=*/false);
    show_drawing(window, view);
    ASSERT_TRUE(window.draws_with_gpu());
    ASSERT_TRUE(pump_until([&] { return window.windowHandle()->isExposed(); }, 10'000));
    xcb_connection_t* connection = x11->connection();
    const auto target = static_cast<xcb_window_t>(window.winId());
    for (const QPoint to : {QPoint(150, 100), QPoint(40, 200)}) {
        xcb_warp_pointer(connection, XCB_NONE, target, 0, 0, 0, 0, static_cast<std::int16_t>(to.x()),
                         static_cast<std::int16_t>(to.y()));
        xcb_flush(connection);
        EXPECT_TRUE(pump_until([&] { return view.last_move == to; }, 5'000))
            << "moved to (" << to.x() << ", " << to.y() << "), the view saw (" << view.last_move.x() << ", "
            << view.last_move.y() << ")";
    }
}

}  // namespace

// A picture of grain: every pixel a different colour, opaque.
pix::surface grain(int width, int height)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(width, height, /*has_alpha=*/false));
    std::uint32_t noise = 2024;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525 + 1013904223;
            std::uint8_t* p = s.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(noise >> 24), p[1] = static_cast<std::uint8_t>(noise >> 16);
            p[2] = static_cast<std::uint8_t>(noise >> 8), p[3] = 0;
        }
    return s;
}

// A picture drawn pixel for pixel (a texture of the device size into a
// rectangle on whole device pixels, at ratios 1 and 2) shows exactly its
// own pixels, in and out of an atlas page: interpolating its texture
// coordinates across the screen lands every sample on its texel's centre.
TEST(GlPixelForPixel, APictureDrawnAtItsOwnSizeShowsExactlyItsPixels)
{
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE("pixel ratio " + std::to_string(ratio));
        std::unique_ptr<render::offscreen_target> target;
        render::canvas canvas;
        ASSERT_TRUE(begin_frame_at(target, canvas, ratio));
        render::picture_atlas atlas(256, 1);
        atlas.begin_frame();
        const pix::surface own = grain(ratio * 100, ratio * 70), celled = grain(ratio * 90, ratio * 60);
        render::texture alone;
        ASSERT_TRUE(alone.create(*canvas.device(), own));
        const render::texture cell = atlas.add(*canvas.device(), celled);
        ASSERT_TRUE(atlas.use(cell));
        const render::color white{1, 1, 1, 1};
        const pix::recti alone_at{3, 7, 103, 77}, cell_at{131, 61, 221, 121};
        canvas.draw_texture(alone, alone_at, {0, 0, alone.width(), alone.height()}, white);
        canvas.draw_texture(cell, cell_at, {0, 0, cell.width(), cell.height()}, white);
        canvas.render_frame();
        const QImage frame = target->read_back();
        const auto differing = [&](const pix::surface& picture, const pix::recti& at) {
            int count = 0;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    const std::uint8_t* p = picture.row(y) + x * 4;
                    const QRgb shown = frame.pixel(ratio * at.left + x, ratio * at.top + y);
                    count += qRed(shown) != p[2] || qGreen(shown) != p[1] || qBlue(shown) != p[0];
                }
            return count;
        };
        EXPECT_EQ(differing(own, alone_at), 0) << "a texture of its own";
        EXPECT_EQ(differing(celled, cell_at), 0) << "a cell of an atlas page";
        target->make_current();
        canvas.release_device();
    }
}

namespace {

// The grid's frame in small: a translucent shaded band under a grid of
// opaque pictures (some placed between device pixels at a ratio of 1.5),
// with a faded picture, a fill over a picture's edge and text drawn after;
// the band through draw_backdrop or draw_shaded_rect. Read back.
QImage grid_frame(double ratio, bool as_backdrop, const pix::surface& picture)
{
    const int width = static_cast<int>(std::lround(ratio * frame_width));
    const int height = static_cast<int>(std::lround(ratio * frame_height));
    auto made = render::offscreen_target::make(width, height);
    if (!made) {
        ADD_FAILURE() << made.text();
        return {};
    }
    std::unique_ptr<render::offscreen_target> target = std::move(*made);
    auto backend = target->make_backend();
    if (!backend) {
        ADD_FAILURE() << backend.text();
        return {};
    }
    render::canvas canvas;
    canvas.create_device(std::move(*backend), /*use_gpu=*/false);
    canvas.resize(frame_width, frame_height);
    canvas.set_pixel_ratio(ratio);
    canvas.begin_paint(0);
    const render::color grey{0.4f, 0.45f, 0.5f, 0.75f}, white{1, 1, 1, 1};
    render::texture t;
    EXPECT_TRUE(t.create(*canvas.device(), picture));
    canvas.fill_rect({0, 0, frame_width, frame_height}, {0.13f, 0.13f, 0.13f, 1}, {0.13f, 0.13f, 0.13f, 1});
    const pix::recti band{6, 9, frame_width - 5, frame_height - 3};
    if (as_backdrop)
        canvas.draw_backdrop(band, grey);
    else
        canvas.draw_shaded_rect(band, grey);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            const pix::recti cell{11 + column * 61, 30 + row * 43, 11 + column * 61 + 57 - row, 30 + row * 43 + 39};
            const float alpha = row == 1 && column == 2 ? 0.5f : 1.0f;
            canvas.draw_texture(t, cell, {0, 0, t.width(), t.height()}, white.with_alpha(alpha));
        }
    canvas.fill_rect({50, 60, 90, 80}, grey, grey);
    canvas.draw_text("Trip 2019", {14, 12, 200, 28}, 1, ui::align_left, white);
    canvas.render_frame();
    QImage frame = target->read_back();
    target->make_current();
    canvas.release_device();
    return frame;
}

}  // namespace

// On llvmpipe a band drawn as a backdrop, only around the opaque pictures
// drawn after it, gives the very pixels of the band drawn whole under them.
TEST(GlBackdrop, ABackdropGivesThePixelsOfTheWholeBand)
{
    const pix::surface picture = grain(40, 30);
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE("pixel ratio " + std::to_string(ratio));
        const QImage whole = grid_frame(ratio, false, picture);
        const QImage parts = grid_frame(ratio, true, picture);
        ASSERT_FALSE(whole.isNull());
        ASSERT_EQ(whole.size(), parts.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += whole.pixel(x, y) != parts.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

// A picture enlarged once by pix::bilinear_enlarge and drawn texel for
// pixel shows what the GPU shows stretching the small picture over the
// same pixels, give or take rounding.
TEST(GlPixelForPixel, AnEnlargedPictureMatchesTheGpusStretch)
{
    std::unique_ptr<render::offscreen_target> target;
    render::canvas canvas;
    ASSERT_TRUE(begin_frame_at(target, canvas, 1));
    const pix::surface small = grain(30, 20);
    const auto enlarging = pix::bilinear_enlarge(small, {75, 50});
    ASSERT_TRUE(enlarging) << enlarging.text();
    const pix::surface& large = *enlarging;
    render::texture stretched, enlarged;
    ASSERT_TRUE(stretched.create(*canvas.device(), small));
    ASSERT_TRUE(enlarged.create(*canvas.device(), large));
    const render::color white{1, 1, 1, 1};
    canvas.draw_texture(stretched, {0, 0, 75, 50}, {0, 0, 30, 20}, white);
    canvas.draw_texture(enlarged, {100, 0, 175, 50}, {0, 0, 75, 50}, white);
    canvas.render_frame();
    const QImage frame = target->read_back();
    int worst = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 75; ++x) {
            const QRgb a = frame.pixel(x, y), b = frame.pixel(100 + x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
    target->make_current();
    canvas.release_device();
}

// llvmpipe draws a 64-pixel tile that holds only rectangles on its 8-bit
// linear path, where an opaque picture drawn texel for pixel becomes a copy
// of its rows; the colour the picture is multiplied by is interpolated
// there by code of its own, apart from the float shaders that draw small
// frames and tiles shared with triangles. A grid's frame at a window's
// size, drawn twice as a window redraws it (the second frame takes the
// path the first prepared), at ratios 1 and 2: pictures of an atlas page
// over a shaded band, some covering whole tiles and some cutting tiles at
// odd places, under the window's darkened edges. Every picture pixel
// clear of the edges is the picture's own.
TEST(GlPixelForPixel, PicturesOnTheRowCopyPathKeepTheirColours)
{
    constexpr int window_width = 1120, window_height = 560;
    const int e = render::vignette_extent(window_width, window_height);
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE("pixel ratio " + std::to_string(ratio));
        auto made = render::offscreen_target::make(ratio * window_width, ratio * window_height);
        ASSERT_TRUE(made) << made.text();
        std::unique_ptr<render::offscreen_target> target = std::move(*made);
        auto backend = target->make_backend();
        ASSERT_TRUE(backend) << backend.text();
        render::canvas canvas;
        canvas.create_device(std::move(*backend), /*use_gpu=*/false);
        canvas.resize(window_width, window_height);
        canvas.set_pixel_ratio(ratio);
        canvas.begin_paint(0);
        const render::color backdrop{34 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1}, white{1, 1, 1, 1};
        canvas.fill_rect({0, 0, window_width, window_height}, backdrop, backdrop);
        canvas.draw_backdrop({e, e, window_width - e, window_height + 2000}, {0.4f, 0.45f, 0.5f, 0.75f});
        render::picture_atlas atlas;
        atlas.begin_frame();
        std::vector<pix::surface> shown;
        std::vector<render::texture> textures;
        std::vector<pix::recti> places;
        for (int i = 0; i < 8; ++i) {
            const int w = 188 + (i % 3) * 7, h = 125 + (i % 2) * 20;  // logical pixels
            const int x = e + 7 + (i % 4) * 205, y = e + 11 + (i / 4) * 160;
            places.push_back({x, y, x + w, y + h});
            shown.push_back(grain(ratio * w, ratio * h));
            textures.push_back(atlas.add(*canvas.device(), shown.back()));
            ASSERT_TRUE(atlas.use(textures.back()));
            canvas.draw_texture(textures.back(), places.back(), {0, 0, ratio * w, ratio * h}, white);
        }
        pix::quadd inside;
        inside.p = {pix::pointd{double(e), double(e)}, pix::pointd{double(window_width - e), double(e)},
                    pix::pointd{double(window_width - e), double(window_height - e)},
                    pix::pointd{double(e), double(window_height - e)}};
        canvas.draw_shadow(inside, e, 255, /*inner_edge=*/true);
        canvas.render_frame();
        (void)target->read_back();
        canvas.render_frame();
        const QImage frame = target->read_back();
        const pix::recti clear{ratio * e, ratio * e, ratio * (window_width - e), ratio * (window_height - e)};
        for (std::size_t i = 0; i < places.size(); ++i) {
            int differing = 0;
            for (int y = 0; y < shown[i].height; ++y)
                for (int x = 0; x < shown[i].width; ++x) {
                    const int fx = ratio * places[i].left + x, fy = ratio * places[i].top + y;
                    if (fx >= clear.right || fy >= clear.bottom)
                        continue;  // under the darkened edge
                    const std::uint8_t* p = shown[i].row(y) + x * 4;
                    const QRgb seen = frame.pixel(fx, fy);
                    differing += qRed(seen) != p[2] || qGreen(seen) != p[1] || qBlue(seen) != p[0];
                }
            EXPECT_EQ(differing, 0) << "picture " << i;
        }
        target->make_current();
        canvas.release_device();
    }
}
