// tools/tsv-probe/render_test_command.cpp: `tsv-probe render-test OUT.png
// [WIDTHxHEIGHT [COLUMNSxROWS]]` draws the canvas's sample frame (a grid of
// generated thumbnails with captions, shadows and selection marks) in an
// offscreen OpenGL framebuffer and writes it as a PNG, so the canvas can be
// looked at. Needs a display with OpenGL 3.3 (under CI: xvfb-run). Prints
// the renderer, the batches and the GL draw calls as JSON.
#include "probe.h"

#include "platform/file_system.h"
#include "render/canvas.h"
#include "render/offscreen_target.h"
#include "render/sample_grid.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// "WxH" into two positive numbers; false when it is not one.
bool parse_pair(const char* text, int& a, int& b)
{
    return std::sscanf(text, "%dx%d", &a, &b) == 2 && a > 0 && b > 0 && a <= 8192 && b <= 8192;
}

int run(std::span<char*> args)
{
    int width = 1280, height = 720, columns = 8, rows = 4;
    if (args.empty() || args.size() > 3 || (args.size() > 1 && !parse_pair(args[1], width, height)) ||
        (args.size() > 2 && !parse_pair(args[2], columns, rows))) {
        std::fprintf(stderr, "usage: tsv-probe render-test OUT.png [WIDTHxHEIGHT [COLUMNSxROWS]]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "render-test: needs a display with OpenGL (try xvfb-run -a)\n");
        return 1;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    std::string error;
    auto target = render::offscreen_target::make(width, height, error);
    auto backend = target ? target->make_backend(error) : nullptr;
    if (!backend) {
        std::fprintf(stderr, "render-test: %s\n", error.c_str());
        return 1;
    }
    render::gl_backend* gl = backend.get();
    render::canvas canvas;
    canvas.create_device(std::move(backend), /*use_gpu=*/true);
    canvas.resize(width, height);
    {
        render::sample_grid grid(canvas, columns, rows);
        canvas.begin_paint(0);
        grid.draw();
        canvas.render_frame();
    }
    const QImage frame = target->read_back();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!frame.save(&buffer, "PNG") || !platform::write_file_atomic(args[0], png.constData(), png.size())) {
        std::fprintf(stderr, "render-test: cannot write %s\n", args[0]);
        return 1;
    }
    std::printf("{\"path\":%s,\"renderer\":%s,\"batches\":%zu,\"draw_calls\":%d}\n",
                probe::json_quote(args[0]).c_str(), probe::json_quote(gl->renderer_name()).c_str(),
                canvas.batches().size(), gl->draw_calls());
    target->make_current();
    canvas.release_device();
    return 0;
}

const probe::registration reg("render-test", "OUT.png [WIDTHxHEIGHT [COLUMNSxROWS]]", run);

}  // namespace
