// bench/grid_bench.cpp: the thumbnail grid's two hot paths at 1920 x 1080.
//  - BM_LayoutGroups: laying out 100,000 photos of mixed shapes in 200
//    groups as justified rows (goal: under 20 ms), again after a resize
//    (records kept) and from scratch (after a new item list); beside
//    BM_FixedGridPeer, the same items placed in equal cells, the plain
//    index arithmetic of a simple icon grid, as the floor.
//  - BM_GridFrame: one frame of the grid through the real items view and
//    the recording backend, textures made: a phone library (portrait shots,
//    2,000 distinct thumbnails) at the smallest thumbnail size without side
//    panel, so that some 500 distinct thumbnails are visible (goals: under
//    2 ms CPU, under 10 draw calls), and the mixed-shape library without
//    thumbnails (captions drawn). Beside it BM_QPainterGridPeer: the same
//    visible cells' thumbnails (decoded beforehand, each its own image at
//    its cell's size) drawn with QPainter on a 1920 x 1080 raster image,
//    timed the same way (CPU per frame).
#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/item_break.h"
#include "catalogue/section_display_modes.h"
#include "media/codecs.h"
#include "media/jpeg_encoder.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "views/items_metrics.h"
#include "views/items_source.h"
#include "views/items_view.h"
#include "views/view_host.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int item_count = 100'000;
constexpr int group_count = 200;

void ensure_application()
{
    static int argc = 1;
    static char name[] = "grid_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);  // the canvas asks the widget style about animation
}

// Twelve thumbnails of the shapes photos have (landscape, portrait,
// square, panorama), 256 pixels on the long side, as JPEG.
const std::vector<pix::image>& thumbnails()
{
    static const std::vector<pix::image> made = [] {
        const pix::sizei shapes[] = {{256, 192}, {192, 256}, {256, 256}, {256, 144}, {144, 256}, {256, 85},
                                {256, 171}, {171, 256}, {256, 170}, {256, 205}, {205, 256}, {256, 128}};
        std::vector<pix::image> out;
        int shade = 40;
        for (const pix::sizei s : shapes) {
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s.cx) * s.cy * 4);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<std::uint8_t>(shade + (i * 7 % 97));
            shade += 15;
            pix::jpeg_encoder encoder;
            out.emplace_back(encoder.encode(s.cx, s.cy, s.cx * 4, pixels.data(), 85));
        }
        return out;
    }();
    return made;
}

constexpr int distinct_phone_thumbnails = 2000;

// Portrait phone shots (9:16 and 3:4, 256 pixels high) as JPEG, each a
// different picture: a gradient and a band whose colours and place follow
// the index.
const std::vector<pix::image>& phone_thumbnails()
{
    static const std::vector<pix::image> made = [] {
        std::vector<pix::image> out;
        for (int n = 0; n < distinct_phone_thumbnails; ++n) {
            const pix::sizei s = n % 2 == 0 ? pix::sizei{144, 256} : pix::sizei{192, 256};
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s.cx) * s.cy * 4);
            const int band = 40 + (n * 53) % 160;
            for (int y = 0; y < s.cy; ++y)
                for (int x = 0; x < s.cx; ++x) {
                    std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * s.cx + x) * 4;
                    const bool in_band = y > band && y < band + 30;
                    p[0] = static_cast<std::uint8_t>(in_band ? (n * 7) % 256 : y);
                    p[1] = static_cast<std::uint8_t>(in_band ? (n * 13) % 256 : (x + n) % 256);
                    p[2] = static_cast<std::uint8_t>((n * 29 + x / 8) % 256);
                    p[3] = 255;
                }
            pix::jpeg_encoder encoder;
            out.emplace_back(encoder.encode(s.cx, s.cy, s.cx * 4, pixels.data(), 85));
        }
        return out;
    }();
    return made;
}

class bench_source final : public te::items_source_i {
public:
    // The mixed-shape library (with or without its twelve thumbnails), or
    // the phone library.
    enum class library { mixed, mixed_without_thumbnails, phone };

    explicit bench_source(library kind)
    {
        const bool with_thumbnails = kind != library::mixed_without_thumbnails;
        for (int g = 0; g < group_count; ++g) {
            auto group = std::make_shared<te::item_break>(m_actions, m_modes);
            group->elements.add_text("Group " + std::to_string(g), 1, 4, 0, 0);
            group->icon = te::item_icon::photos_group;
            for (int i = 0; i < item_count / group_count; ++i) {
                te::listed_file record;
                record.path = te::file_path("/photos/g" + std::to_string(g) + "/IMG_" + std::to_string(i) + ".jpg");
                auto item = std::make_shared<te::file_item>(record);
                if (kind == library::phone)
                    item->set_thumbnail(phone_thumbnails()[static_cast<std::size_t>(g * 500 + i) %
                                                           phone_thumbnails().size()],
                                        1);
                else if (with_thumbnails)
                    item->set_thumbnail(thumbnails()[static_cast<std::size_t>(g + i) % thumbnails().size()], 1);
                // Shown and faded in, as items are a moment after they
                // arrive: a cell at opacity 0 is not drawn at all.
                item->fade.current = item->fade.target = 255;
                item->thumbnail_fade.current = 255;
                item->group = group;
                group->items.push_back(std::move(item));
            }
            m_groups.push_back(std::move(group));
        }
    }

    std::span<const std::shared_ptr<te::item_break>> groups() const override { return m_groups; }
    bool has_items() const override { return true; }
    std::shared_ptr<te::drawable_item> focused_item() const override { return nullptr; }
    te::sort_order order() const override { return te::sort_order::standard; }
    bool searching() const override { return false; }
    bool answered() const override { return true; }

private:
    te::null_browse_actions m_actions;
    te::section_display_modes m_modes;
    std::vector<std::shared_ptr<te::item_break>> m_groups;
};

// The mixed-shape photos with thumbnails; without, every cell shows its
// caption and extension instead; the phone library.
bench_source& source(bench_source::library kind = bench_source::library::mixed)
{
    switch (kind) {
    case bench_source::library::mixed_without_thumbnails: {
        static bench_source captions(kind);
        return captions;
    }
    case bench_source::library::phone: {
        static bench_source phone(kind);
        return phone;
    }
    default: break;
    }
    static bench_source pictures(bench_source::library::mixed);
    return pictures;
}

te::items_layout::inputs full_hd()
{
    te::items_layout::inputs in;
    in.view_width = width;
    in.view_height = height;
    in.items_scale = 5;
    in.item_splitter = 2000;
    return in;
}

void BM_LayoutGroups(benchmark::State& state)
{
    ensure_application();
    te::font_items_metrics metrics;
    te::items_layout layout;
    const bool fresh = state.range(0) != 0;
    layout.layout(source().groups(), full_hd(), metrics);
    for (auto _ : state) {
        if (fresh)
            layout.clear();
        benchmark::DoNotOptimize(layout.layout(source().groups(), full_hd(), metrics));
    }
    state.counters["content_px"] = layout.content_height();
    state.SetLabel(fresh ? "new item list" : "relayout");
}
BENCHMARK(BM_LayoutGroups)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Equal cells of the nominal row height in the same grid area, each item's
// cell written as the real layout writes it.
void BM_FixedGridPeer(benchmark::State& state)
{
    const auto area = te::grid_area::of(width, 2000, 5, true);
    const int cell = area.row_height + 8;
    const int columns = std::max(1, area.available() / cell);
    std::vector<pix::recti> cells(item_count);
    for (auto _ : state) {
        int y = 8, index = 0;
        for (const auto& group : source().groups()) {
            y += 52;
            for (std::size_t i = 0; i < group->items.size(); ++i, ++index) {
                const int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
                cells[static_cast<std::size_t>(index)] = {area.left + column * cell, y + row * cell,
                                                          area.left + (column + 1) * cell - 4, y + (row + 1) * cell - 4};
                group->items[i]->place.set(cells[static_cast<std::size_t>(index)], false);
            }
            y += (static_cast<int>(group->items.size()) + columns - 1) / columns * cell + 8;
        }
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_FixedGridPeer)->Unit(benchmark::kMillisecond);

// Counts nothing, shows everything.
// Animations off, as on the software backend the frames are drawn with.
class bench_host final : public te::null_view_host {
public:
    int repaints = 0;
    bool animates() const override { return false; }
    void request_repaint() override { ++repaints; }
};

// The frame's settings: the phone library at the smallest thumbnails and
// without side panel, the mixed one as the grid starts.
te::items_view_settings frame_settings(bool phone)
{
    te::items_view_settings settings;
    settings.item_splitter = phone ? 0 : 2000;
    if (phone)
        settings.items_scale = 0;
    return settings;
}

// The cells of the last BM_GridFrame of the phone library, for the peer:
// where each visible thumbnail was drawn (view coordinates) and from which
// picture.
struct drawn_cell {
    pix::recti place;
    const pix::image* picture = nullptr;
};
std::vector<drawn_cell> g_drawn_cells;

void BM_GridFrame(benchmark::State& state)
{
    ensure_application();
    render::canvas canvas;
    auto backend = std::make_unique<render::recording_backend>(/*software=*/true);
    auto* recorder = backend.get();
    canvas.create_device(std::move(backend), true);
    canvas.resize(width, height);
    te::font_items_metrics metrics;
    bench_host host;
    te::null_thumbnail_requests requests;
    const bool phone = state.range(0) != 0;
    te::items_view view(host, source(phone ? bench_source::library::phone
                                           : bench_source::library::mixed_without_thumbnails),
                        metrics, requests);
    view.set_settings(frame_settings(phone));
    view.activate({0, 0, width, height});
    view.items_changed(false);
    view.scroll_to(view.grid().content_height() / 2);
    // Warm: glyphs rasterised, every visible texture made.
    for (int i = 0; i < 200; ++i) {
        host.repaints = 0;
        canvas.begin_paint(0);
        view.render(canvas, nullptr);
        if (host.repaints == 0)
            break;
    }
    for (auto _ : state) {
        canvas.begin_paint(0);
        view.render(canvas, nullptr);
        canvas.render_frame();
    }
    int visible = 0;
    std::set<const pix::image*> distinct;
    if (phone)
        g_drawn_cells.clear();
    const int scroll = view.grid().scroll_y();
    for (const auto& place : view.grid().groups())
        for (std::size_t i = 0; i < place.cells.size(); ++i) {
            if (place.cells[i].visibility != 1)
                continue;
            ++visible;
            const auto& item = place.group->items[i];
            distinct.insert(&item->thumbnail);
            pix::recti r = item->place.rounded();
            r = {r.left, r.top - scroll, r.right, r.bottom - scroll};
            if (phone)
                g_drawn_cells.push_back({r, &item->thumbnail});
        }
    std::size_t pictures_drawn = 0;
    for (const auto& b : canvas.batches())
        pictures_drawn += b.shader == render::pixel_shader::texture ? b.vertices.size() / 6 : 0;
    if (phone && pictures_drawn < static_cast<std::size_t>(visible))
        state.SkipWithError("the frame drew fewer pictures than cells are visible");
    state.counters["visible"] = visible;
    state.counters["distinct"] = static_cast<double>(distinct.size());
    state.counters["batches"] = static_cast<double>(canvas.batches().size());
    state.counters["draw_calls"] = recorder->merged_draw_calls();
    state.SetLabel(phone ? "phone library, thumbnails" : "captions");
}
BENCHMARK(BM_GridFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The phone frame's visible thumbnails drawn with QPainter, each from its
// own image decoded beforehand at its cell's size, on the grey ground.
void BM_QPainterGridPeer(benchmark::State& state)
{
    ensure_application();
    if (g_drawn_cells.empty()) {
        state.SkipWithError("run BM_GridFrame/1 first");
        return;
    }
    std::vector<QImage> pictures;
    for (const drawn_cell& c : g_drawn_cells) {
        pix::codecs decoder;
        const pix::surface s = decoder.decode_surface_from_image(*c.picture, {c.place.width(), c.place.height()});
        pictures.push_back(QImage(s.pixels.data(), s.width, s.height, s.stride, QImage::Format_RGB32).copy());
    }
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(QRect(0, 0, width, height), QColor(0x22, 0x22, 0x22));
        for (std::size_t i = 0; i < g_drawn_cells.size(); ++i) {
            const pix::recti& r = g_drawn_cells[i].place;
            painter.drawImage(QRect(r.left + 2, r.top + 2, r.width() - 4, r.height() - 4), pictures[i]);
        }
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["visible"] = static_cast<double>(g_drawn_cells.size());
    state.SetLabel("QPainter on a raster image");
}
BENCHMARK(BM_QPainterGridPeer)->Unit(benchmark::kMillisecond);

}  // namespace
