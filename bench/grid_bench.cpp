// bench/grid_bench.cpp: the thumbnail grid's two hot paths at 1920 x 1080.
//  - BM_LayoutGroups: laying out 100,000 photos of mixed shapes in 200
//    groups as justified rows (goal: under 20 ms), again after a resize
//    (records kept) and from scratch (after a new item list); beside
//    BM_FixedGridPeer, the same items placed in equal cells, the plain
//    index arithmetic of a simple icon grid, as the floor.
//  - BM_GridFrame: one frame of the grid scrolled into the middle of those
//    items, through the recording backend, textures made (goal: under 2 ms
//    CPU), and of the same items without thumbnails (captions drawn); beside BM_MontagePeer, ImageMagick's `montage` composing the
//    same number of the same thumbnails into one 1920-wide contact sheet
//    (process start included).
#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/item_break.h"
#include "catalogue/section_display_modes.h"
#include "media/jpeg_encoder.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "views/grid_metrics.h"
#include "views/items_source.h"
#include "views/items_view.h"
#include "views/view_host.h"

#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

class bench_source final : public te::items_source_i {
public:
    explicit bench_source(bool with_thumbnails)
    {
        for (int g = 0; g < group_count; ++g) {
            auto group = std::make_shared<te::item_break>(m_actions, m_modes);
            group->elements.add_text("Group " + std::to_string(g), 1, 4, 0, 0);
            group->icon = te::item_icon::photos_group;
            for (int i = 0; i < item_count / group_count; ++i) {
                te::listed_file record;
                record.path = te::file_path("/photos/g" + std::to_string(g) + "/IMG_" + std::to_string(i) + ".jpg");
                auto item = std::make_shared<te::file_item>(record);
                if (with_thumbnails)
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

// The photos with thumbnails; without, every cell shows its caption and
// extension instead.
bench_source& source(bool with_thumbnails = true)
{
    static bench_source pictures(true);
    if (with_thumbnails)
        return pictures;
    static bench_source captions(false);
    return captions;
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
    te::font_grid_metrics metrics;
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
class bench_host final : public te::null_view_host {
public:
    int repaints = 0;
    void request_repaint() override { ++repaints; }
};

int g_visible_items = 0;  // of the last frame, for the montage peer

void BM_GridFrame(benchmark::State& state)
{
    ensure_application();
    render::canvas canvas;
    auto backend = std::make_unique<render::recording_backend>(/*software=*/true);
    canvas.create_device(std::move(backend), true);
    canvas.resize(width, height);
    te::font_grid_metrics metrics;
    bench_host host;
    te::null_thumbnail_requests requests;
    const bool pictures = state.range(0) != 0;
    te::items_view view(host, source(pictures), metrics, requests);
    te::items_view_settings settings;
    settings.item_splitter = 2000;
    view.set_settings(settings);
    view.activate({0, 0, width, height});
    view.items_changed(false);
    view.scroll_to(view.grid().content_height() / 2);
    // Warm: glyphs rasterised, every visible texture made.
    for (int i = 0; i < 20; ++i) {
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
    for (const auto& place : view.grid().groups())
        for (const auto& cell : place.cells)
            visible += cell.visibility == 1 ? 1 : 0;
    std::size_t pictures_drawn = 0;
    for (const auto& b : canvas.batches())
        pictures_drawn += b.shader == render::pixel_shader::texture ? b.vertices.size() / 6 : 0;
    if (pictures && pictures_drawn < static_cast<std::size_t>(visible))
        state.SkipWithError("the frame drew fewer pictures than cells are visible");
    if (pictures)
        g_visible_items = visible;
    state.counters["visible"] = visible;
    state.counters["batches"] = static_cast<double>(canvas.batches().size());
    state.SetLabel(pictures ? "thumbnails" : "captions");
}
BENCHMARK(BM_GridFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MontagePeer(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / "tessavorin-grid-bench";
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < thumbnails().size(); ++i) {
        const auto path = folder / ("thumb" + std::to_string(i) + ".jpg");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(thumbnails()[i].bytes().data()), thumbnails()[i].bytes().size());
        names.push_back(path.string());
    }
    const int count = g_visible_items > 0 ? g_visible_items : 80;
    std::vector<std::string> argv{"montage"};
    for (int i = 0; i < count; ++i)
        argv.push_back(names[static_cast<std::size_t>(i) % names.size()]);
    for (const char* option : {"-geometry", "146x146+2+2", "-tile", "12x", "-limit", "thread", "1"})
        argv.emplace_back(option);
    argv.push_back((folder / "sheet.bmp").string());
    for (auto _ : state) {
        if (test_support::run_program(argv).status != 0) {
            state.SkipWithError("montage failed (install imagemagick)");
            break;
        }
    }
    state.counters["thumbnails"] = count;
}
BENCHMARK(BM_MontagePeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
