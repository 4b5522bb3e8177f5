// tools/tsv-probe/render_test_command.cpp: `tsv-probe render-test OUT.png
// [WIDTHxHEIGHT [COLUMNSxROWS]]` draws the canvas's sample frame (a grid of
// generated thumbnails with captions, shadows and selection marks) in an
// offscreen OpenGL framebuffer and writes it as a PNG, so the canvas can be
// looked at. Needs a display with OpenGL 3.3 (under CI: xvfb-run). Prints
// the renderer, the batches, the GL draw calls and whether animations
// run (and the desktop allows them) as JSON.
// `tsv-probe render-test --window [WIDTHxHEIGHT]` opens a render window
// showing the sample frame (relaid out on resize), a balloon tip made of
// owner-drawn elements (icon, name, name/value rows) over the first
// thumbnail and the animated logo in the top-right corner, until the
// window is closed.
#include "probe.h"

#include "platform/desktop_motion.h"
#include "platform/file_system.h"
#include "render/bubble_window.h"
#include "render/canvas.h"
#include "render/logo_window.h"
#include "render/offscreen_target.h"
#include "render/render_window.h"
#include "render/sample_grid.h"
#include "render/text_layout.h"
#include "ui/element_tip.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace render_test_probe {

// "WxH" into two positive numbers; false when it is not one.
bool parse_pair(const char* text, int& a, int& b)
{
    return std::sscanf(text, "%dx%d", &a, &b) == 2 && a > 0 && b > 0 && a <= 8192 && b <= 8192;
}

// The sample grid as the render window's view; laid out again when the
// canvas changes size.
class grid_view final : public render::null_window_view {
public:
    void render(render::canvas& target, render::window_tool_i*) override
    {
        const pix::sizei size{target.width(), target.height()};
        if (!m_grid || size != m_size) {
            m_grid.reset();
            m_grid = std::make_unique<render::sample_grid>(target, std::max(1, size.cx / 160),
                                                           std::max(1, size.cy / 180));
            m_size = size;
        }
        m_grid->draw();
    }

private:
    std::unique_ptr<render::sample_grid> m_grid;
    pix::sizei m_size;
};

int run_window(int width, int height)
{
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    render::null_window_state state;
    std::atomic<bool> animate{true};
    grid_view view;
    render::render_window window(state, animate, render::opengl_probe::start(), /*use_gpu=*/true);
    window.setWindowTitle(QStringLiteral("Tessavorin render test"));
    window.set_view(&view);
    window.resize(width, height);
    std::atomic<std::int32_t> jobs{0};
    render::logo_window logo(jobs, animate, &window);
    logo.setGeometry(width - 72, 8, 64, 40);
    window.show();

    render::bubble_window balloon(render::fade_divisor(std::rand() % 32768), [&window] {
        const QRect r = window.screen()->geometry();
        return pix::recti{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }, animate);
    ui::ui_elements tip;
    tip.add_icon(3, /*small=*/false, ui::break_after | ui::centre_line);
    tip.add_text("IMG_1000.JPG", 1, ui::align_wrap, ui::break_after | ui::centre_line);
    tip.add_name_value("Dimensions", "4000 \xC3\x97 3000");
    tip.add_name_value("Size", "2.4 MB");
    ui::layout_tip(tip, ui::measure_context{}, 300);
    QTimer::singleShot(300, &window, [&] {
        const QPoint corner = window.mapToGlobal(QPoint(8, 8));
        const pix::recti anchor{corner.x(), corner.y() + 60, corner.x() + 150, corner.y() + 120};
        ui::show_element_tip(balloon, tip, -1, /*side=*/false, anchor);
    });
    const int result = app.exec();
    window.set_view(nullptr);
    return result;
}

// Writes `frame` as a PNG file at `path`; false when it cannot.
bool write_png(const QImage& frame, const char* path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return frame.save(&buffer, "PNG") && platform::write_file_atomic(path, png.constData(), png.size());
}

int run(std::span<char*> args)
{
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "render-test: needs a display with OpenGL (try xvfb-run -a)\n");
        return 1;
    }
    if (!args.empty() && std::string(args[0]) == "--window") {
        int width = 1280, height = 720;
        if (args.size() > 2 || (args.size() == 2 && !parse_pair(args[1], width, height))) {
            std::fprintf(stderr, "usage: tsv-probe render-test --window [WIDTHxHEIGHT]\n");
            return 2;
        }
        return run_window(width, height);
    }
    int width = 1280, height = 720, columns = 8, rows = 4;
    if (args.empty() || args.size() > 3 || (args.size() > 1 && !parse_pair(args[1], width, height)) ||
        (args.size() > 2 && !parse_pair(args[2], columns, rows))) {
        std::fprintf(stderr, "usage: tsv-probe render-test OUT.png [WIDTHxHEIGHT [COLUMNSxROWS]]\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    auto made = render::offscreen_target::make(width, height);
    if (!made) {
        std::fprintf(stderr, "render-test: %s\n", made.text().c_str());
        return 1;
    }
    const std::unique_ptr<render::offscreen_target> target = std::move(*made);
    auto backend = target->make_backend();
    if (!backend) {
        std::fprintf(stderr, "render-test: %s\n", backend.text().c_str());
        return 1;
    }
    render::gl_backend* gl = backend->get();
    render::canvas canvas;
    canvas.create_device(std::move(*backend), /*use_gpu=*/true);
    canvas.resize(width, height);
    {
        render::sample_grid grid(canvas, columns, rows);
        canvas.begin_paint(0);
        grid.draw();
        canvas.render_frame();
    }
    if (!write_png(target->read_back(), args[0])) {
        std::fprintf(stderr, "render-test: cannot write %s\n", args[0]);
        return 1;
    }
    std::printf("{\"path\":%s,\"renderer\":%s,\"batches\":%zu,\"draw_calls\":%d,\"animations\":%s,"
                "\"desktop_allows_animation\":%s}\n",
                probe::json_quote(args[0]).c_str(), probe::json_quote(gl->renderer_name()).c_str(),
                canvas.batches().size(), gl->draw_calls(), canvas.animates() ? "true" : "false",
                platform::desktop_allows_animation() ? "true" : "false");
    target->make_current();
    canvas.release_device();
    return 0;
}

const probe::registration reg("render-test", "OUT.png [WIDTHxHEIGHT [COLUMNSxROWS]] | --window [WIDTHxHEIGHT]", run);

}  // namespace render_test_probe
