// bench/items_frame_bench.cpp: the main window's frame showing the real items
// view (views/items_view.h) of a folder of 2,000 photos at 1920 x 1080,
// drawn through OpenGL and waited for, beside a QPainter peer drawing the
// same cells; both wall time per frame.
//  - BM_ItemsFrameOnGl/ratio/thumbnails: the folder's first screen, every
//    visible texture made, at device pixel ratio 1 or 2; with
//    thumbnails (the band of the six sub-folders with their names, the
//    photos' band and pictures) or before they arrived (each cell shows
//    its extension and its name). Counters give the frame's draw
//    batches and the device pixels its triangles cover, blended, written
//    opaque, textured and sampled nearest (the clear not counted; a
//    backdrop only where it shows), and the parts backdrops are drawn in.
//    Goal on llvmpipe: under 16 ms.
//  - BM_ItemsFrameQPainterPeer/ratio/thumbnails: the same frame's cells
//    drawn the plain Qt way on a raster image of the device size: the
//    backdrop, the group bands with their icon and titles, each picture
//    from its own image decoded beforehand at its cell's size, the caption
//    bands and names where the view shows them, the scroll strip and the
//    window's darkened edges.
//  - BM_ItemsScrollOnGl/ratio/arrive and BM_ItemsScrollQPainterPeer: a
//    scripted scroll from the top at 3,000 pixels a second (the position
//    follows the clock, so a slow frame makes the next one jump further),
//    from a fresh view whose textures are all still to be made; with
//    `arrive` the thumbnails are not on the items at first but arrive as
//    the view asks for them, as the index's workers deliver them, with the
//    125 ms timer of the window. The time of an iteration is its longest
//    frame (goal: under 33 ms); counters give the mean frame and the frame
//    count. The peer decodes each picture the first time it is drawn.
// Pin both sides to the same cores with taskset: llvmpipe starts one
// rasterising thread per usable core, QPainter draws on one. Needs a
// display (run under Xvfb); without one the benchmarks report an error.
#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_grouping.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "catalogue/section_display_modes.h"
#include "foundation/arithmetic.h"
#include "media/codecs.h"
#include "media/jpeg_encoder.h"
#include "media/surface.h"
#include "render/canvas.h"
#include "render/offscreen_target.h"
#include "render/render_window.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "views/items_metrics.h"
#include "views/items_parts.h"
#include "views/items_source.h"
#include "views/items_view.h"
#include "views/view_host.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int photo_count = 2000;
constexpr int sub_folders = 6;
constexpr double scroll_speed = 3000;  // pixels a second
constexpr double timer_period = 0.125;  // seconds between the window's timer ticks
constexpr double scroll_seconds = 4;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

bool has_display()
{
    return std::getenv("DISPLAY") != nullptr;
}

void ensure_application()
{
    static int argc = 1;
    static char name[] = "items_frame_bench";
    static char* argv[] = {name, nullptr};
    if (!has_display())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);  // the canvas asks the widget style about animation
}

// Camera thumbnails as the index stores them (300 pixels on the long side;
// landscape 3:2 and 4:3, some portrait), JPEG, each a different picture
// with detail enough to cost what a photo's thumbnail costs to decode.
const std::vector<pix::image>& thumbnails()
{
    static const std::vector<pix::image> made = [] {
        std::vector<pix::image> out;
        std::uint32_t noise = 12345;
        for (int n = 0; n < photo_count; ++n) {
            const pix::sizei s = n % 5 == 4 ? pix::sizei{200, 300} : n % 3 == 0 ? pix::sizei{300, 225} : pix::sizei{300, 200};
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s.cx) * s.cy * 4);
            for (int y = 0; y < s.cy; ++y)
                for (int x = 0; x < s.cx; ++x) {
                    noise = noise * 1664525 + 1013904223;
                    const int grain = static_cast<int>(noise >> 27);
                    std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * s.cx + x) * 4;
                    p[0] = static_cast<std::uint8_t>((x * (n % 7 + 1) + grain) % 256);
                    p[1] = static_cast<std::uint8_t>((y * 2 + n * 13 + grain) % 256);
                    p[2] = static_cast<std::uint8_t>(((x + y) / 3 + n * 29) % 256);
                    p[3] = 255;
                }
            pix::jpeg_encoder encoder;
            out.emplace_back(encoder.encode(s.cx, s.cy, s.cx * 4, pixels.data(), 85));
        }
        return out;
    }();
    return made;
}

// The folder: six sub-folders (drawn with their names) and 2,000 photos
// IMG_0000.JPG ..., grouped as the view groups a folder in the default
// order (a group of folders, a group of photos); shown and faded in; with
// or without their thumbnails.
class folder_source final : public te::items_source_i {
public:
    explicit folder_source(bool with_thumbnails)
    {
        te::item_set shown;
        for (int n = 0; n < sub_folders; ++n) {
            te::listed_folder record;
            record.folder = te::folder_path("/photos/Trip " + std::to_string(2015 + n));
            shown.folders.push_back(std::make_shared<te::folder_item>(record));
        }
        for (int n = 0; n < photo_count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
            te::listed_file record;
            record.path = te::file_path(std::string("/photos/") + name);
            record.size = 4'000'000;
            auto item = std::make_shared<te::file_item>(record);
            item->kind = te::file_kind::photo;
            shown.files.push_back(item);
            m_numbers[item.get()] = static_cast<std::size_t>(n);
            m_items.push_back(std::move(item));
        }
        te::build_groups(shown, m_groups, m_actions, te::search_t{}, te::sort_order::standard, m_modes, 0);
        for (const auto& group : m_groups)
            for (const auto& item : group->items) {
                item->fade.current = item->fade.target = 255;
                item->thumbnail_fade.current = item->thumbnail_fade.target = 255;
            }
        reset(with_thumbnails);
    }

    // Every item without texture, with its thumbnail or without; every
    // group to be laid out.
    void reset(bool with_thumbnails)
    {
        for (std::size_t n = 0; n < m_items.size(); ++n) {
            auto& item = *m_items[n];
            item.textures = {};
            if (with_thumbnails)
                item.set_thumbnail(thumbnails()[n], 1);
            else
                item.set_thumbnail(pix::image(), 0);
            item.thumbnail_fade.current = item.thumbnail_fade.target = 255;
        }
        for (const auto& group : m_groups)
            group->needs_layout = 1;
    }

    // Each photo's number (its thumbnail's index).
    const std::map<const te::drawable_item*, std::size_t>& numbers() const { return m_numbers; }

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
    std::vector<std::shared_ptr<te::file_item>> m_items;
    std::map<const te::drawable_item*, std::size_t> m_numbers;
};

folder_source& folder()
{
    static folder_source source(/*with_thumbnails=*/true);
    return source;
}

// Animations off, as the canvas decides on a software rasteriser; counts
// the repaints asked for.
class bench_host final : public te::null_view_host {
public:
    int repaints = 0;
    bool animates() const override { return false; }
    void request_repaint() override { ++repaints; }
};

// The thumbnails the view asks for arrive at the next timer tick, as the
// index's workers hand them over: set on the item, its group touched.
class arriving_thumbnails final : public te::thumbnail_requests_i {
public:
    void request(std::span<const std::shared_ptr<te::drawable_item>> visible,
                 std::span<const std::shared_ptr<te::drawable_item>> near) override
    {
        m_wanted.assign(visible.begin(), visible.end());
        m_wanted.insert(m_wanted.end(), near.begin(), near.end());
    }

    // Delivers what was asked for; true when anything arrived.
    bool deliver(const std::map<const te::drawable_item*, std::size_t>& index)
    {
        bool any = false;
        for (const auto& wanted : m_wanted) {
            auto* file = dynamic_cast<te::file_item*>(wanted.get());
            if (!file || file->thumbnail.is_complete())
                continue;
            file->set_thumbnail(thumbnails()[index.at(wanted.get())], 1);
            file->touch_group();
            any = true;
        }
        m_wanted.clear();
        return any;
    }

private:
    std::vector<std::shared_ptr<te::drawable_item>> m_wanted;
};

// Each photo's number in the folder (its thumbnail's index).
const std::map<const te::drawable_item*, std::size_t>& item_numbers()
{
    return folder().numbers();
}

// The main window's frame as the render window paints it: the backdrop,
// the view, the darkened edges.
void paint_window(render::canvas& canvas, te::items_view& view)
{
    const int w = canvas.width(), h = canvas.height();
    canvas.begin_paint(0);
    const render::color backdrop{34 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1};
    canvas.fill_rect({0, 0, w, h}, backdrop, backdrop);
    view.render(canvas, nullptr);
    const int e = render::vignette_extent(w, h);
    pix::quadd band;
    band.p = {pix::pointd{double(e), double(e)}, pix::pointd{double(w - e), double(e)},
              pix::pointd{double(w - e), double(h - e)}, pix::pointd{double(e), double(h - e)}};
    canvas.draw_shadow(band, e, 255, /*inner_edge=*/true);
    canvas.render_frame();
}

// What a frame's draw list asks the rasteriser to fill: its draw batches
// and the device pixels its triangles cover inside the frame, blended or
// written opaque, and of those the textured ones and the ones sampled
// nearest (the clear's whole frame not counted; a backdrop counts only its
// parts that show, drawn one by one).
struct frame_census {
    int batches = 0;
    int backdrop_parts = 0;
    double blended = 0;   // device pixels
    double opaque = 0;    // device pixels
    double textured = 0;  // device pixels, blended or not
    double nearest = 0;   // device pixels
};

// The area of triangle `a`, `b`, `c` (canvas fractions) inside the frame,
// as a share of the frame: the triangle clipped to the unit square.
double share_inside(const render::vertex& a, const render::vertex& b, const render::vertex& c)
{
    struct point {
        double x, y;
    };
    std::vector<point> polygon{{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
    // Keeps the part where `side(p)` >= 0 (a linear function of p).
    const auto clip = [&](auto side) {
        std::vector<point> kept;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const point p = polygon[i], q = polygon[(i + 1) % polygon.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                kept.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                kept.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        polygon = std::move(kept);
    };
    clip([](point p) { return p.x; });
    clip([](point p) { return 1 - p.x; });
    clip([](point p) { return p.y; });
    clip([](point p) { return 1 - p.y; });
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const point p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

frame_census census_of(const render::canvas& canvas)
{
    frame_census out;
    const double device_area = canvas.width() * canvas.pixel_ratio() * canvas.height() * canvas.pixel_ratio();
    const auto batches = canvas.batches();
    for (std::size_t n = 0; n < batches.size(); ++n) {
        const render::batch& b = batches[n];
        ++out.batches;
        double area = 0;
        if (b.backdrop) {
            for (const pix::recti& part : canvas.backdrop_parts(n)) {
                area += static_cast<double>(part.width()) * part.height();
                ++out.backdrop_parts;
            }
        } else {
            for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3)
                area += share_inside(b.vertices[i], b.vertices[i + 1], b.vertices[i + 2]) * device_area;
        }
        (b.blend ? out.blended : out.opaque) += area;
        if (b.shader != render::pixel_shader::colour)
            out.textured += area;
        if (b.nearest)
            out.nearest += area;
    }
    return out;
}

// A canvas on an offscreen OpenGL target at `ratio`, with the items view
// of the folder on it.
struct gl_rig {
    std::unique_ptr<render::offscreen_target> target;
    render::canvas canvas;
    te::font_items_metrics metrics;
    bench_host host;
    std::unique_ptr<te::items_view> view;
    std::string renderer;

    // A failure, with its cause, when no OpenGL context can be made.
    [[nodiscard]] platform::result<void> open(int ratio, te::thumbnail_requests_i& requests)
    {
        auto made = render::offscreen_target::make(width * ratio, height * ratio);
        if (!made)
            return platform::result<void>::failure(made);
        target = std::move(*made);
        auto backend = target->make_backend();
        if (!backend)
            return platform::result<void>::failure(backend);
        renderer = (*backend)->renderer_name();
        canvas.create_device(std::move(*backend), /*use_gpu=*/true);
        canvas.resize(width, height);
        canvas.set_pixel_ratio(ratio);
        view = std::make_unique<te::items_view>(host, folder(), metrics, requests);
        view->activate({0, 0, width, height});
        view->items_changed(/*reset_scroll=*/true);
        return platform::result<void>::success();
    }

    // One frame, waited for; its wall time in seconds.
    double frame()
    {
        const auto start = clock_type::now();
        paint_window(canvas, *view);
        target->finish();
        return seconds_since(start);
    }

    // Frames until the view asks for no more (every visible texture made).
    void settle()
    {
        for (int i = 0; i < 200; ++i) {
            host.repaints = 0;
            frame();
            if (host.repaints == 0)
                return;
        }
    }

    ~gl_rig()
    {
        if (!target)
            return;
        target->make_current();
        view.reset();
        canvas.release_device();
    }
};

// What the peer draws of one frame, in view coordinates: found from the
// view's layout with the painter's own rules (fit_picture, plan_caption).
struct peer_cell {
    pix::recti picture;      // the fitted thumbnail; empty without one
    pix::recti source;       // its part of the picture decoded at `size`
    pix::sizei size;         // the display size the picture is decoded at
    std::size_t number = 0;  // the item's number (thumbnail index)
    pix::recti extension;    // the extension text's box; empty with a thumbnail
    pix::recti caption;      // the caption band; empty when none shows
    pix::recti title;        // the name's line
    QString extension_text;  // empty: the kind's icon instead
    QString name;
    bool folder = false;     // the name in the title font
};

struct peer_group {
    pix::recti band;  // the group's shaded box
    pix::pointi icon;
    std::vector<std::pair<pix::recti, QString>> titles;
    std::vector<int> title_kinds;
};

struct peer_frame {
    std::vector<peer_group> groups;
    std::vector<peer_cell> cells;
    std::vector<int> group_bottoms;
    int content_height = 0;
    int scroll = 0;
};

pix::recti shifted_up(const pix::recti& r, int dy)
{
    return {r.left, r.top - dy, r.right, r.bottom - dy};
}

// The cells of the view's layout that meet the view at its scroll position.
peer_frame peer_frame_of(const te::items_layout& layout)
{
    peer_frame out;
    const int sy = layout.scroll_y();
    out.scroll = sy;
    out.content_height = layout.content_height();
    const pix::recti visible{0, sy, width, sy + height};
    for (const te::group_place& place : layout.groups()) {
        out.group_bottoms.push_back(place.bounds.bottom);
        if (!te::overlaps(place.bounds, visible))
            continue;
        peer_group g;
        g.band = shifted_up(place.bounds, sy);
        const pix::recti text = shifted_up(place.header_text, sy);
        g.icon = {g.band.left + 10, (g.band.top + text.bottom + 4 - 32) / 2};
        const auto& elements = place.group->elements.elements();
        for (std::size_t i = 0; i < elements.size() && i < place.header.bounds.size(); ++i) {
            g.titles.emplace_back(shifted_up(place.header.bounds[i], sy).grown(-te::header_flow::padding),
                                  QString::fromStdString(elements[i].text));
            g.title_kinds.push_back(elements[i].font_kind);
        }
        out.groups.push_back(std::move(g));
        for (std::size_t i = 0; i < place.cells.size(); ++i) {
            const auto& item = *place.group->items[i];
            if (!te::overlaps(item.place.rounded(), visible))
                continue;
            peer_cell c;
            const pix::recti r = shifted_up(item.place.rounded(), sy);
            const auto number = item_numbers().find(&item);
            c.number = number != item_numbers().end() ? number->second : 0;
            c.name = QString::fromUtf8(item.name.c_str());
            c.folder = item.is_folder;
            te::caption_facts facts;
            facts.thumbnail = te::has_thumbnail(item);
            facts.other_group = place.group->other_group;
            const te::caption_plan plan = te::plan_caption(place.cells[i].caption, facts);
            const pix::recti inner = r.grown(-2);
            if (facts.thumbnail) {
                const pix::sizei thumb = te::thumbnail_size(item);
                c.picture = te::fit_picture(thumb, r, plan.height);
                c.size = {c.picture.width(), te::mul_div(thumb.cy, c.picture.width(), thumb.cx)};
                c.source = te::texture_source(c.size, {c.picture.width(), c.picture.height()});
            } else {
                c.extension = inner;
                c.extension.bottom -= plan.height;
                if (!item.is_folder)
                    c.extension_text = QStringLiteral("jpg");
            }
            if (plan.texts) {
                const int y = inner.bottom - plan.height - 2;
                c.caption = {r.left, y, r.right, r.bottom};
                c.title = {r.left + 2, y, r.right - 2, y + place.cells[i].caption.title};
            }
            out.cells.push_back(std::move(c));
        }
    }
    return out;
}

QColor qt_colour(ui::colorref c, int alpha = 255)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF),
                  alpha);
}

QRect qt_rect(const pix::recti& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// The QPainter peer: a raster image of the device size and the pictures it
// has decoded, each at the size it was first drawn at.
class qpainter_peer {
public:
    explicit qpainter_peer(int ratio)
        : m_frame(width * ratio, height * ratio, QImage::Format_ARGB32_Premultiplied), m_icon(32, 32, QImage::Format_ARGB32_Premultiplied)
    {
        m_frame.setDevicePixelRatio(ratio);
        m_icon.fill(QColor(0xDD, 0xDD, 0xDD));
    }

    // Decodes every picture `frame` draws that is not decoded yet.
    void decode(const peer_frame& frame)
    {
        for (const peer_cell& c : frame.cells) {
            if (c.picture.is_empty() || m_pictures.count(c.number) != 0)
                continue;
            pix::codecs decoder;
            const pix::surface s = decoder.decode_surface_from_image(thumbnails()[c.number], c.size);
            m_pictures[c.number] = QImage(s.pixels.data(), s.width, s.height, s.stride, QImage::Format_RGB32).copy();
        }
    }

    void forget_pictures() { m_pictures.clear(); }

    // Draws `frame` (its pictures decoded).
    void draw(const peer_frame& frame)
    {
        const ui::colorref grey = ui::theme_color(te::items_colour::grey);
        const QColor text = qt_colour(ui::theme_color(te::items_colour::text));
        QPainter painter(&m_frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(QRect(0, 0, width, height), QColor(34, 34, 34));
        for (const peer_group& g : frame.groups) {
            painter.fillRect(qt_rect(g.band), qt_colour(grey, 191));
            painter.drawImage(g.icon.x, g.icon.y, m_icon);
            painter.setPen(text);
            for (std::size_t i = 0; i < g.titles.size(); ++i) {
                painter.setFont(ui::get_font(g.title_kinds[i]));
                painter.drawText(qt_rect(g.titles[i].first), Qt::AlignLeft | Qt::AlignVCenter, g.titles[i].second);
            }
        }
        const QColor band = qt_colour(grey, 204);
        for (const peer_cell& c : frame.cells) {
            if (!c.picture.is_empty()) {
                painter.drawImage(qt_rect(c.picture), m_pictures.at(c.number), qt_rect(c.source));
            } else if (c.extension_text.isEmpty()) {
                painter.drawImage(c.extension.left + (c.extension.width() - 32) / 2,
                                  c.extension.top + (c.extension.height() - 32) / 2, m_icon);
            } else {
                painter.setFont(ui::get_font(1));
                painter.drawText(qt_rect(c.extension), Qt::AlignCenter, c.extension_text);
            }
            if (!c.caption.is_empty()) {
                painter.fillRect(qt_rect(c.caption), band);
                painter.setFont(ui::get_font(c.folder ? 1 : 0));
                painter.drawText(qt_rect(c.title), Qt::AlignHCenter | Qt::AlignTop, c.name);
            }
        }
        draw_strip(painter, frame);
        draw_edges(painter);
        painter.end();
        benchmark::DoNotOptimize(m_frame.constBits());
    }

private:
    // One segment per group along the right edge, the shown part lit.
    static void draw_strip(QPainter& painter, const peer_frame& frame)
    {
        const int left = width - te::scroll_strip_width + 4;
        int top = 0;
        for (const int bottom : frame.group_bottoms) {
            const int y0 = top * height / frame.content_height, y1 = bottom * height / frame.content_height;
            painter.fillRect(QRect(left, y0, 12, std::max(1, y1 - y0 - 2)), QColor(0x80, 0x80, 0x80, 160));
            top = bottom;
        }
        const int y0 = frame.scroll * height / frame.content_height;
        painter.fillRect(QRect(left, y0, 12, height * height / frame.content_height), QColor(0xDD, 0xDD, 0xDD, 200));
    }

    // The darkened edges: a band of vignette_extent pixels fading in from
    // each side.
    static void draw_edges(QPainter& painter)
    {
        const int e = render::vignette_extent(width, height);
        const QColor dark(0, 0, 0, 160), clear(0, 0, 0, 0);
        const auto band = [&](QRect r, QPointF from, QPointF to) {
            QLinearGradient g(from, to);
            g.setColorAt(0, dark);
            g.setColorAt(1, clear);
            painter.fillRect(r, g);
        };
        band(QRect(0, 0, width, e), {0, 0}, {0, double(e)});
        band(QRect(0, height - e, width, e), {0, double(height)}, {0, double(height - e)});
        band(QRect(0, e, e, height - 2 * e), {0, 0}, {double(e), 0});
        band(QRect(width - e, e, e, height - 2 * e), {double(width), 0}, {double(width - e), 0});
    }

    QImage m_frame;
    QImage m_icon;
    std::map<std::size_t, QImage> m_pictures;
};

void BM_ItemsFrameOnGl(benchmark::State& state)
{
    if (!has_display()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    ensure_application();
    const int ratio = static_cast<int>(state.range(0));
    const bool with_thumbnails = state.range(1) != 0;
    folder().reset(with_thumbnails);
    te::null_thumbnail_requests requests;
    gl_rig rig;
    if (const platform::result<void> opened = rig.open(ratio, requests); !opened) {
        state.SkipWithError(opened.text().c_str());
        return;
    }
    rig.settle();
    for (auto _ : state)
        rig.frame();
    state.counters["visible_cells"] = static_cast<double>(peer_frame_of(rig.view->grid()).cells.size());
    const frame_census census = census_of(rig.canvas);
    state.counters["batches"] = census.batches;
    state.counters["blended_mpx"] = census.blended / 1e6;
    state.counters["opaque_mpx"] = census.opaque / 1e6;
    state.counters["textured_mpx"] = census.textured / 1e6;
    state.counters["nearest_mpx"] = census.nearest / 1e6;
    state.counters["backdrop_parts"] = census.backdrop_parts;
    state.SetLabel(rig.renderer + ", pixel ratio " + std::to_string(ratio) +
                   (with_thumbnails ? ", thumbnails" : ", names"));
}
BENCHMARK(BM_ItemsFrameOnGl)
    ->ArgsProduct({{1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The cells of the settled first frame, from a view laid out as the GL
// one is (the layout does not depend on the device).
peer_frame settled_frame(bool with_thumbnails)
{
    folder().reset(with_thumbnails);
    te::font_items_metrics metrics;
    bench_host host;
    te::null_thumbnail_requests requests;
    te::items_view view(host, folder(), metrics, requests);
    view.activate({0, 0, width, height});
    view.items_changed(/*reset_scroll=*/true);
    return peer_frame_of(view.grid());
}

void BM_ItemsFrameQPainterPeer(benchmark::State& state)
{
    ensure_application();
    const int ratio = static_cast<int>(state.range(0));
    const bool with_thumbnails = state.range(1) != 0;
    const peer_frame frame = settled_frame(with_thumbnails);
    qpainter_peer peer(ratio);
    peer.decode(frame);
    for (auto _ : state)
        peer.draw(frame);
    state.counters["visible_cells"] = static_cast<double>(frame.cells.size());
    state.SetLabel("QPainter on a raster image, pixel ratio " + std::to_string(ratio) +
                   (with_thumbnails ? ", thumbnails" : ", names"));
}
BENCHMARK(BM_ItemsFrameQPainterPeer)
    ->ArgsProduct({{1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Frame times of one scripted scroll.
struct scroll_figures {
    double longest = 0;
    double total = 0;
    int frames = 0;

    void add(double seconds)
    {
        longest = std::max(longest, seconds);
        total += seconds;
        ++frames;
    }
};

void report_scroll(benchmark::State& state, const scroll_figures& all)
{
    state.counters["mean_frame_ms"] = all.frames > 0 ? all.total * 1000 / all.frames : 0;
    state.counters["frames"] = static_cast<double>(all.frames) / static_cast<double>(state.iterations());
}

void BM_ItemsScrollOnGl(benchmark::State& state)
{
    if (!has_display()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    ensure_application();
    const int ratio = static_cast<int>(state.range(0));
    const bool arrive = state.range(1) != 0;
    scroll_figures all;
    for (auto _ : state) {
        state.PauseTiming();
        folder().reset(/*with_thumbnails=*/!arrive);
        arriving_thumbnails requests;
        gl_rig rig;
        if (const platform::result<void> opened = rig.open(ratio, requests); !opened) {
            state.SkipWithError(opened.text().c_str());
            return;
        }
        // The folder as it opens: the first screen with its thumbnails.
        for (int i = 0; i < 50; ++i) {
            rig.host.repaints = 0;
            rig.frame();
            const bool arrived = requests.deliver(item_numbers());
            rig.view->on_timer();
            if (rig.host.repaints == 0 && !arrived)
                break;
        }
        state.ResumeTiming();
        scroll_figures one;
        const auto start = clock_type::now();
        double next_tick = timer_period;
        for (;;) {
            const double t = seconds_since(start);
            if (t >= scroll_seconds)
                break;
            if (t >= next_tick) {
                next_tick = t + timer_period;
                const auto tick = clock_type::now();
                requests.deliver(item_numbers());
                rig.view->on_timer();
                one.add(seconds_since(tick));
            }
            rig.view->scroll_to(static_cast<int>(t * scroll_speed));
            one.add(rig.frame());
        }
        state.SetIterationTime(one.longest);
        all.longest = std::max(all.longest, one.longest);
        all.total += one.total;
        all.frames += one.frames;
    }
    report_scroll(state, all);
    state.SetLabel(std::string("pixel ratio ") + std::to_string(ratio) +
                   (arrive ? ", thumbnails arriving" : ", thumbnails on the items"));
}
BENCHMARK(BM_ItemsScrollOnGl)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The same scroll drawn by the peer: each frame's cells from a view laid
// out as the GL one (thumbnails on the items), pictures decoded the first
// time they are drawn.
void BM_ItemsScrollQPainterPeer(benchmark::State& state)
{
    ensure_application();
    const int ratio = static_cast<int>(state.range(0));
    folder().reset(/*with_thumbnails=*/true);
    te::font_items_metrics metrics;
    bench_host host;
    te::null_thumbnail_requests requests;
    te::items_view view(host, folder(), metrics, requests);
    view.activate({0, 0, width, height});
    view.items_changed(/*reset_scroll=*/true);
    scroll_figures all;
    for (auto _ : state) {
        qpainter_peer peer(ratio);
        view.scroll_to(0);
        peer_frame first = peer_frame_of(view.grid());
        peer.decode(first);
        peer.draw(first);
        scroll_figures one;
        const auto start = clock_type::now();
        for (;;) {
            const double t = seconds_since(start);
            if (t >= scroll_seconds)
                break;
            const auto frame_start = clock_type::now();
            view.scroll_to(static_cast<int>(t * scroll_speed));
            const peer_frame frame = peer_frame_of(view.grid());
            peer.decode(frame);
            peer.draw(frame);
            one.add(seconds_since(frame_start));
        }
        state.SetIterationTime(one.longest);
        all.longest = std::max(all.longest, one.longest);
        all.total += one.total;
        all.frames += one.frames;
    }
    report_scroll(state, all);
    state.SetLabel("QPainter on a raster image, pixel ratio " + std::to_string(ratio));
}
BENCHMARK(BM_ItemsScrollQPainterPeer)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
