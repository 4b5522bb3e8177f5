// tools/tsv-probe/map_scripts_command.cpp: what the locate dialog's map
// would run, without a web engine.
//   tsv-probe map-scripts ADDRESS [PLACE]...
//       whether the maps script ADDRESS (with the key in the environment
//       variable TSV_MAPS_KEY, never on the command line) is usable, the
//       script that tells the page where the library is, then the script
//       each highlighted PLACE runs, in order: a web place id, or
//       "LATITUDE,LONGITUDE" for an offline place; a place the map shows
//       already prints "(none)".
#include "probe.h"

#include "ui/map_control.h"
#include "web/map_scripts.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace map_scripts_probe {

// "LATITUDE,LONGITUDE" as two numbers; none for a place id.
std::optional<std::pair<double, double>> map_scripts_point(const std::string& place)
{
    const auto comma = place.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double latitude = std::strtod(place.c_str(), &end);
    if (end != place.c_str() + comma)
        return std::nullopt;
    const double longitude = std::strtod(place.c_str() + comma + 1, &end);
    if (*end != '\0')
        return std::nullopt;
    return std::make_pair(latitude, longitude);
}

int run_map_scripts(std::span<char*> args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe map-scripts ADDRESS [PLACE]...   (key in TSV_MAPS_KEY)\n");
        return 2;
    }
    te::map_service service;
    service.script_address = args[0];
    if (const char* key = std::getenv("TSV_MAPS_KEY"))
        service.key = key;
    if (!service.usable()) {
        std::printf("{\"usable\":false,\"text\":%s}\n", probe::json_quote(ui::map_unavailable_text).c_str());
        return 1;
    }
    std::printf("{\"usable\":true,\"library\":%s}\n", probe::json_quote(te::map_library_script(service)).c_str());
    te::map_position map;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string place = args[i];
        const auto point = map_scripts_point(place);
        const auto script = point ? map.show_location(point->first, point->second) : map.show_place(place);
        std::printf("{\"place\":%s,\"script\":%s}\n", probe::json_quote(place).c_str(),
                    probe::json_quote(script ? *script : "(none)").c_str());
    }
    return 0;
}

const probe::registration map_scripts("map-scripts", "ADDRESS [PLACE]...   the map's library and scripts",
                                      run_map_scripts);

}  // namespace map_scripts_probe
