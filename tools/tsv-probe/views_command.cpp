// tools/tsv-probe/views_command.cpp: the view arithmetic without a window.
//   tsv-probe zoom VIEW_W VIEW_H PHOTO_W PHOTO_H [zooming] [full-screen]
//     where the zoom inset goes for a photo in a view, as JSON: its full
//     place, the rectangle it is aimed at and its opacity.
//   tsv-probe indexing-title FOLDERS PERCENT
//     the title of the indexing notice for those figures (-1: unknown).
//   tsv-probe grid-press VIEW_W SPLIT X
//     the tool a press at x starts on the grid (without zoom inset, panels
//     or headers), and where the border goes when dragged there, as JSON.
#include "probe.h"

#include "views/indexing_panels.h"
#include "views/items_input.h"
#include "views/zoom_inset.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace views_probe {

bool read_int(const char* text, int& out)
{
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, out);
    return error == std::errc() && rest == end;
}

std::string rect_json(const pix::recti& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

int run_zoom(std::span<char*> args)
{
    int v[4] = {};
    if (args.size() < 4 || args.size() > 6 || !read_int(args[0], v[0]) || !read_int(args[1], v[1]) ||
        !read_int(args[2], v[2]) || !read_int(args[3], v[3])) {
        std::fprintf(stderr, "usage: tsv-probe zoom VIEW_W VIEW_H PHOTO_W PHOTO_H [zooming] [full-screen]\n");
        return 2;
    }
    te::zoom_view view{{v[0], v[1]}, {0, 0, v[0], v[1]}, false, false};
    for (std::size_t i = 4; i < args.size(); ++i) {
        view.zooming = view.zooming || std::strcmp(args[i], "zooming") == 0;
        view.full_screen = view.full_screen || std::strcmp(args[i], "full-screen") == 0;
    }
    te::zoom_subject photo;
    photo.is_photo = true;
    photo.pixel_size = {v[2], v[3]};
    te::zoom_inset inset;
    inset.layout(/*force=*/false, view, photo, /*animate=*/false);
    std::printf("{\"place\":%s,\"rect\":%s,\"opacity\":%d,\"can_zoom\":%s}\n",
                rect_json(te::zoom_place(view, photo.pixel_size)).c_str(), rect_json(inset.rect().rounded()).c_str(),
                inset.fade().current, te::can_zoom(view, photo) ? "true" : "false");
    return 0;
}

int run_indexing_title(std::span<char*> args)
{
    int folders = 0;
    int percent = 0;
    if (args.size() != 2 || !read_int(args[0], folders) || !read_int(args[1], percent)) {
        std::fprintf(stderr, "usage: tsv-probe indexing-title FOLDERS PERCENT\n");
        return 2;
    }
    std::printf("%s\n", probe::json_quote(te::indexing_title(folders, percent)).c_str());
    return 0;
}

const char* tool_name(te::items_tool tool)
{
    switch (tool) {
    case te::items_tool::zoom: return "zoom";
    case te::items_tool::splitter: return "splitter";
    case te::items_tool::scroll: return "scroll";
    case te::items_tool::button: return "button";
    case te::items_tool::drag: return "drag";
    case te::items_tool::scrubber: return "scrubber";
    case te::items_tool::none: break;
    }
    return "none";
}

int run_grid_press(std::span<char*> args)
{
    te::press_facts facts;
    if (args.size() != 3 || !read_int(args[0], facts.view_width) || !read_int(args[1], facts.split) ||
        !read_int(args[2], facts.point.x)) {
        std::fprintf(stderr, "usage: tsv-probe grid-press VIEW_W SPLIT X\n");
        return 2;
    }
    const int border = te::border_for_pointer(facts.point.x, facts.view_width);
    std::printf("{\"tool\":\"%s\",\"border\":%d,\"item_splitter\":%d}\n", tool_name(te::choose_tool(facts)),
                border, te::border_setting(border, facts.view_width));
    return 0;
}

const probe::registration zoom_reg{"zoom", "VIEW_W VIEW_H PHOTO_W PHOTO_H [zooming] [full-screen]  zoom inset place",
                                   &run_zoom};
const probe::registration title_reg{"indexing-title", "FOLDERS PERCENT  title of the indexing notice",
                                    &run_indexing_title};
const probe::registration press_reg{"grid-press", "VIEW_W SPLIT X  the grid's tool for a press at x", &run_grid_press};

}  // namespace views_probe
