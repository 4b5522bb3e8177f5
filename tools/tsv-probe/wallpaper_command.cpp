// tools/tsv-probe/wallpaper_command.cpp: `tsv-probe wallpaper PICTURE
// --screen WxH [--no-maximize] [--out FILE] [--set]` writes PICTURE as the
// desktop background bitmap for a WxH screen, the way "Desktop Background"
// does (fitted into the screen, or with "Maximize" into the square of its
// longer side), to FILE (default "Wallpaper.bmp" in the data folder); with
// --set hands it to the desktop (the portal on the session bus, else
// GNOME's settings). Prints one JSON line: the sizes, the file and the
// route taken ("portal", "gsettings" or "none").
#include "probe.h"

#include "commands/picture_handoff_commands.h"
#include "foundation/known_folders.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "platform/desktop_background.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wallpaper_probe {

bool read_screen(const char* text, pix::sizei& out)
{
    return std::sscanf(text, "%dx%d", &out.cx, &out.cy) == 2 && out.cx > 0 && out.cy > 0;
}

const char* route_name(platform::background_route route)
{
    switch (route) {
    case platform::background_route::portal: return "portal";
    case platform::background_route::gsettings: return "gsettings";
    default: return "none";
    }
}

int run_wallpaper(std::span<char*> args)
{
    std::string picture_path;
    std::string out;
    pix::sizei screen;
    bool maximize = true;
    bool set = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--screen") == 0 && i + 1 < args.size() && read_screen(args[i + 1], screen))
            ++i;
        else if (std::strcmp(args[i], "--out") == 0 && i + 1 < args.size())
            out = probe::absolute_path(args[++i]);
        else if (std::strcmp(args[i], "--no-maximize") == 0)
            maximize = false;
        else if (std::strcmp(args[i], "--set") == 0)
            set = true;
        else
            picture_path = probe::absolute_path(args[i]);
    }
    if (picture_path.empty() || screen.cx == 0) {
        std::fprintf(stderr, "usage: tsv-probe wallpaper PICTURE --screen WxH [--no-maximize] [--out FILE] [--set]\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);

    pix::codecs pictures;
    prop::set properties;
    const auto loaded = pictures.load_image(te::file_path(picture_path), properties);
    if (!loaded || !loaded->is_complete()) {
        std::fprintf(stderr, "wallpaper: %s is no picture\n", picture_path.c_str());
        return 1;
    }
    const pix::image& picture = *loaded;
    const te::file_path target = out.empty() ? te::file_path(te::known_folders::app_data(), "Wallpaper.bmp")
                                             : te::file_path(out);
    const pix::sizei box = te::wallpaper_size(pictures.shown_size(picture), screen, maximize);
    pix::image_edits edits;
    edits.resize_width = box.cx;
    edits.resize_height = box.cy;
    if (!pictures.render_edits_and_save(picture, target, edits, 90)) {
        std::printf("{\"file\":%s,\"error\":\"The destination file cannot be opened or created.\"}\n",
                    probe::json_quote(target.str()).c_str());
        return 1;
    }
    const platform::background_route route =
        set ? platform::set_desktop_background(target.str()) : platform::background_route::none;
    std::printf("{\"picture\":[%u,%u],\"written\":[%d,%d],\"file\":%s,\"route\":\"%s\"}\n", picture.width(),
                picture.height(), box.cx, box.cy, probe::json_quote(target.str()).c_str(), route_name(route));
    return set && route == platform::background_route::none ? 1 : 0;
}

const probe::registration wallpaper("wallpaper",
                                    "PICTURE --screen WxH [--no-maximize] [--out FILE] [--set]   the desktop background",
                                    run_wallpaper);

}  // namespace wallpaper_probe
