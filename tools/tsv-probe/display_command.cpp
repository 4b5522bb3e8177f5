// tools/tsv-probe/display_command.cpp: `tsv-probe display W H FILE...`
// loads each FILE as an item with its thumbnail (te::load_item_thumbnail),
// lists and selects all of them in a browsing state and builds its media
// display as the program does, then arranges it in a side panel of W x H
// pixels (margins as the grid's). It prints one JSON line for the display
// (the shown item, how many player commands the update posted) and one per
// element: what it shows (the item's name, "visualisation" or
// "placeholder N" with the placeholder's resource number: 225 photo, 224
// video, 223 audio, 227 anything else), its full size and its rectangle.
#include "probe.h"
#include "shown_selection.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/load_item_thumbnail.h"
#include "foundation/app_context.h"
#include "media/av_player.h"
#include "media/codecs.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "views/display_arrangement.h"
#include "views/placeholders.h"
#include "views/texture_state.h"

#include <QGuiApplication>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace display_probe {

bool read_side(const char* text, int& out)
{
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), out);
    return error == std::errc() && *end == 0 && out > 0 && out <= 16384;
}

std::string rect_json(const pix::recti& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

// What an element shows, as the probe names it.
std::string shown_by(const te::texture_state& element)
{
    if (element.visualisation)
        return "visualisation";
    if (element.item)
        return element.item->name.c_str();
    // The placeholders by kind, with the resource numbers they are known by.
    const struct {
        int kind;
        int resource;
    } placeholders[] = {{1, 225}, {2, 224}, {3, 223}, {0, 227}};
    for (const auto& p : placeholders)
        if (element.picture.bytes().size() == te::load_placeholder_png(p.kind).bytes().size())
            return "placeholder " + std::to_string(p.resource);
    return "picture";
}

int run(std::span<char*> args)
{
    int width = 0;
    int height = 0;
    if (args.size() < 3 || !read_side(args[0], width) || !read_side(args[1], height)) {
        std::fprintf(stderr, "usage: tsv-probe display W H FILE...\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);

    probe::shown_selection world;
    if (!world.select(args.subspan(2), "display"))
        return 1;
    te::view_state& state = world.state;

    // The side panel's room inside its margins, as the grid gives it.
    const pix::recti content{8, 8, width - 4, height - 8};
    te::display_fit fit;
    fit.scale_up = world.values.scale_up.load();
    fit.view = {width, height};
    (void)te::lay_out_display(state.media().elements(), state.playback().services(), content, fit,
                              world.values.show_rotated.load());

    const auto& shown = state.media().shown_item();
    std::printf("{\"shown\":%s,\"elements\":%zu,\"player_commands\":%d}\n",
                probe::json_quote(shown ? shown->name.c_str() : "").c_str(), state.media().elements().size(),
                world.queues.commands);
    for (const auto& element : state.media().elements())
        std::printf("{\"shows\":%s,\"full_size\":[%d,%d],\"rect\":%s}\n", probe::json_quote(shown_by(*element)).c_str(),
                    element->full_size.cx, element->full_size.cy,
                    rect_json(te::to_recti(element->rectangle.target())).c_str());
    return 0;
}

const probe::registration reg{"display", "W H FILE...  the media display of a selection and its arrangement", &run};

}  // namespace display_probe
