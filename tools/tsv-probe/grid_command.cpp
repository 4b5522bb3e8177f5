// tools/tsv-probe/grid_command.cpp: `tsv-probe grid VIEW_W VIEW_H SCALE
// SPLITTER [--details] WxH...` lays one group of items out as the
// thumbnail grid does (WxH is an item's thumbnail size, 0x0 for an item
// without one; SCALE is "ItemsScale", SPLITTER "ItemSplitter") with the
// program's fonts, and prints one JSON line for the grid (its edges, the
// passes the layout took, the content height) and one per item (its cell
// and the texture size it asks for). With --details the group shows
// detail rows, and the fitted column widths are printed too.
#include "probe.h"

#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/item_break.h"
#include "catalogue/section_display_modes.h"
#include "views/items_metrics.h"
#include "views/items_layout.h"

#include <QGuiApplication>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace grid_probe {

bool read_int(std::string_view text, int& out)
{
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && rest == text.data() + text.size();
}

bool read_size(std::string_view text, pix::sizei& out)
{
    const auto x = text.find('x');
    return x != std::string_view::npos && read_int(text.substr(0, x), out.cx) && read_int(text.substr(x + 1), out.cy) &&
           out.cx >= 0 && out.cy >= 0 && (out.cx == 0) == (out.cy == 0);
}

std::string rect_json(const pix::recti& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

int usage()
{
    std::fprintf(stderr, "usage: tsv-probe grid VIEW_W VIEW_H SCALE SPLITTER [--details] WxH...\n");
    return 2;
}

// An item with a thumbnail of `size` (the bytes are not a picture: the
// layout reads only the size).
std::shared_ptr<te::file_item> make_item(int index, pix::sizei size)
{
    te::listed_file record;
    record.path = te::file_path("/probe/item" + std::to_string(index) + ".jpg");
    auto item = std::make_shared<te::file_item>(record);
    if (size.cx > 0) {
        te::blob bytes;
        const unsigned char marker[2] = {0xFF, 0xD8};
        bytes.assign(marker, sizeof marker);
        item->set_thumbnail(pix::image(bytes, static_cast<std::uint32_t>(size.cx),
                                       static_cast<std::uint32_t>(size.cy), pix::format_jpeg),
                            1);
    }
    return item;
}

int run(std::span<char*> args)
{
    te::items_layout::inputs in;
    if (args.size() < 4 || !read_int(args[0], in.view_width) || !read_int(args[1], in.view_height) ||
        !read_int(args[2], in.items_scale) || !read_int(args[3], in.item_splitter) || in.view_width <= 0 ||
        in.view_height <= 0)
        return usage();
    te::null_browse_actions actions;
    te::section_display_modes modes;
    auto group = std::make_shared<te::item_break>(actions, modes);
    group->elements.add_text("Probe", 1, 4, 0, 0);
    for (std::size_t i = 4; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--details") == 0) {
            group->display_mode = te::display_details;
            continue;
        }
        pix::sizei size;
        if (!read_size(args[i], size))
            return usage();
        auto item = make_item(static_cast<int>(i), size);
        item->group = group;
        group->items.push_back(std::move(item));
    }

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    te::font_items_metrics metrics;
    te::items_layout layout;
    const std::shared_ptr<te::item_break> groups[] = {group};
    const int passes = layout.layout(groups, in, metrics);

    const auto& area = layout.area();
    const auto& place = layout.groups().front();
    std::string columns;
    if (place.is_detail())
        for (const int w : place.columns.widths)
            columns += (columns.empty() ? "" : ",") + std::to_string(w);
    std::printf("{\"split\":%d,\"left\":%d,\"right\":%d,\"row_height\":%d,\"passes\":%d,\"content_height\":%d,"
                "\"group\":%s,\"header\":%s,\"columns\":[%s]}\n",
                area.split, area.left, area.right, area.row_height, passes, layout.content_height(),
                rect_json(place.bounds).c_str(), rect_json(place.header_text).c_str(), columns.c_str());
    for (const auto& cell : place.cells)
        std::printf("{\"cell\":%s,\"texture\":[%d,%d]}\n", rect_json(cell.bounds).c_str(), cell.display_size.cx,
                    cell.display_size.cy);
    return 0;
}

const probe::registration reg{"grid", "VIEW_W VIEW_H SCALE SPLITTER [--details] WxH...  the thumbnail grid's layout",
                              &run};

}  // namespace grid_probe
