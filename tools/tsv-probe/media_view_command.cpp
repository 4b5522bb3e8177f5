// tools/tsv-probe/media_view_command.cpp: `tsv-probe media-view W H FILE...`
// loads each FILE as an item with its properties and thumbnail, lists them,
// selects the first (or, with several files, all of them), switches a
// browsing state to the media view and lays a media view of W x H pixels
// out with the program's media panel, then draws one frame on the
// recording backend. It prints one JSON line for the layout (the shown
// item, the panel's bounds, scrubber, element area, description and
// arrows, whether two columns were taken, the batches drawn) and one line
// per panel element: its kind (text, icon or part), its text and
// rectangle, and whether it is clickable.
#include "probe.h"
#include "shown_selection.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/load_item_thumbnail.h"
#include "foundation/app_context.h"
#include "media/av_player.h"
#include "media/codecs.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/state_items_actions.h"
#include "shell/state_media_panel.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "views/media_control.h"
#include "views/media_control_parts.h"
#include "views/media_view.h"
#include "views/texture_state.h"

#include <QApplication>
#include <QWidget>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

namespace media_view_probe {

bool read_view_side(const char* text, int& out)
{
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), out);
    return error == std::errc() && *end == 0 && out > 0 && out <= 16384;
}

std::string view_rect_json(const pix::recti& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

// The kind and text of a panel element.
std::pair<std::string, std::string> element_kind(const ui::ui_element& e)
{
    const ui::ui_element_view* view = e.view.get();
    if (const auto* text = dynamic_cast<const ui::ui_element_text_view*>(view))
        return {"text", text->text()};
    if (dynamic_cast<const ui::ui_element_icon_view*>(view))
        return {"icon", ""};
    if (dynamic_cast<const te::play_control*>(view))
        return {"play", ""};
    if (dynamic_cast<const te::flag_control*>(view))
        return {"flag", ""};
    if (dynamic_cast<const te::duplicate_control*>(view))
        return {"duplicates", ""};
    if (dynamic_cast<const te::rating_control*>(view))
        return {"rating", ""};
    if (dynamic_cast<const te::divider_control*>(view))
        return {"divider", ""};
    if (dynamic_cast<const te::summary_control*>(view))
        return {"summary", ""};
    return {"other", ""};
}

int run_media_view(std::span<char*> args)
{
    int width = 0;
    int height = 0;
    if (args.size() < 3 || !read_view_side(args[0], width) || !read_view_side(args[1], height)) {
        std::fprintf(stderr, "usage: tsv-probe media-view W H FILE...\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    probe::shown_selection world;
    if (!world.select(args.subspan(2), "media-view"))
        return 1;
    te::view_state& state = world.state;
    state.show_view(te::view_mode::media);

    QWidget drag_source;
    te::state_items_actions actions(state, world.values, drag_source, [](const std::string&, const std::string&) {});
    te::state_media_panel panel_host(state, world.values, world.queues, [] { return nullptr; });
    te::media_control panel(state, panel_host);
    te::media_view view(state, panel);
    view.set_actions(actions);
    panel.refresh();
    view.activate({0, 0, width, height});

    render::canvas canvas;
    canvas.create_device(std::make_unique<render::recording_backend>(), /*use_gpu=*/true);
    canvas.resize(width, height);
    canvas.begin_paint(0);
    view.render(canvas, nullptr);

    const auto& shown = state.media().shown_item();
    std::printf("{\"shown\":%s,\"pictures\":[", probe::json_quote(shown ? shown->name.c_str() : "").c_str());
    const char* separator = "";
    for (const auto& element : state.media().elements()) {
        std::printf("%s%s", separator, view_rect_json(te::to_recti(element->rectangle.target())).c_str());
        separator = ",";
    }
    std::printf("],\"panel\":%s,\"scrubber\":%s,\"elements\":%s,\"description\":%s,\"description_text\":%s,"
                "\"back\":%s,\"forward\":%s,\"batches\":%zu}\n",
                view_rect_json(panel.bounds()).c_str(), view_rect_json(panel.scrubber_bar()).c_str(),
                view_rect_json(panel.element_area()).c_str(), view_rect_json(panel.description_rect()).c_str(),
                probe::json_quote(panel.description()).c_str(), view_rect_json(panel.back_arrow()).c_str(),
                view_rect_json(panel.forward_arrow()).c_str(), canvas.batches().size());
    for (const ui::ui_element& e : panel.elements().entries) {
        const auto [kind, text] = element_kind(e);
        std::printf("{\"kind\":\"%s\",\"text\":%s,\"rect\":%s,\"click\":%s,\"tooltip\":%s}\n", kind.c_str(),
                    probe::json_quote(text).c_str(), view_rect_json(e.bounds).c_str(), e.on_click ? "true" : "false",
                    e.tooltip ? "true" : "false");
    }
    return 0;
}

const probe::registration media_view_reg{"media-view", "W H FILE...  the media view's layout and information lines",
                                         &run_media_view};

}  // namespace media_view_probe
