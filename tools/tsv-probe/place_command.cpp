// tools/tsv-probe/place_command.cpp: the offline place lookup over the
// place tables the program finds (te::find_data_file).
//   tsv-probe place LAT LON       the nearest place as one JSON line
//   tsv-probe place-id ID         the place with that id
//   tsv-probe place-complete 'TEXT' [COUNTRY [LAT LON]]
//                                 the place search's lines, one JSON line
//                                 each; the user's country and location
//                                 default to none and central London
// A table that cannot be found or lines that do not parse are reported on
// standard error.
#include "probe.h"

#include "catalogue/location_cache.h"
#include "foundation/error_log.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace place_probe {

std::optional<double> number(const char* text)
{
    double value = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

// Loads the tables and reports on standard error what did not load.
void load(te::location_cache& cache)
{
    cache.ensure_loaded();
    const te::place_load_counts counts = cache.load_counts();
    if (counts.missing_files > 0 || counts.skipped_lines > 0)
        std::fprintf(stderr, "%s", te::log_stream().text().c_str());
}

std::string place_json(const te::place_record& place)
{
    char coordinates[96];
    std::snprintf(coordinates, sizeof coordinates, ",\"latitude\":%.5f,\"longitude\":%.5f", place.latitude,
                  place.longitude);
    return "{\"id\":" + std::to_string(place.id) + ",\"name\":" + probe::json_quote(place.name.c_str())
        + ",\"state\":" + probe::json_quote(place.state.c_str()) + ",\"country\":"
        + probe::json_quote(place.country.c_str()) + coordinates
        + ",\"text\":" + probe::json_quote(te::location_cache::place_text(place)) + "}";
}

int run_place(std::span<char*> args)
{
    const std::optional<double> latitude = args.size() == 2 ? number(args[0]) : std::nullopt;
    const std::optional<double> longitude = args.size() == 2 ? number(args[1]) : std::nullopt;
    if (!latitude || !longitude) {
        std::fprintf(stderr, "usage: tsv-probe place LAT LON\n");
        return 2;
    }
    te::location_cache cache;
    load(cache);
    std::printf("%s\n", place_json(cache.find_closest(*latitude, *longitude)).c_str());
    return 0;
}

int run_place_id(std::span<char*> args)
{
    const std::optional<double> id = args.size() == 1 ? number(args[0]) : std::nullopt;
    if (!id || *id < 0 || *id > 4294967295.0) {
        std::fprintf(stderr, "usage: tsv-probe place-id ID\n");
        return 2;
    }
    te::location_cache cache;
    load(cache);
    std::printf("%s\n", place_json(cache.find_id(static_cast<std::uint32_t>(*id))).c_str());
    return 0;
}

const char* kind_name(std::int32_t kind)
{
    switch (kind) {
    case te::text_part::key: return "key";
    case te::text_part::plain: return "plain";
    case te::text_part::matched: return "matched";
    case te::text_part::gap: return "gap";
    }
    return "other";
}

std::string line_json(const te::text_parts& line)
{
    std::string json = "{\"score\":" + std::to_string(line.score) + ",\"id\":" + probe::json_quote(line.text)
        + ",\"text\":" + probe::json_quote(line.visible_text()) + ",\"parts\":[";
    for (std::size_t i = 0; i < line.parts.size(); ++i) {
        json += (i ? ",{\"" : "{\"") + std::string(kind_name(line.parts[i].kind))
            + "\":" + probe::json_quote(line.parts[i].text) + "}";
    }
    return json + "]}";
}

int run_place_complete(std::span<char*> args)
{
    te::home_location here;
    if (args.size() >= 2)
        here.country = args[1];
    const std::optional<double> latitude = args.size() == 4 ? number(args[2]) : here.latitude;
    const std::optional<double> longitude = args.size() == 4 ? number(args[3]) : here.longitude;
    if (args.empty() || args.size() == 3 || args.size() > 4 || !latitude || !longitude) {
        std::fprintf(stderr, "usage: tsv-probe place-complete 'TEXT' [COUNTRY [LAT LON]]\n");
        return 2;
    }
    here.latitude = *latitude;
    here.longitude = *longitude;
    te::location_cache cache;
    load(cache);
    for (const te::text_parts& line : cache.auto_complete(args[0], 10, here))
        std::printf("%s\n", line_json(line).c_str());
    return 0;
}

const probe::registration place_reg{"place", "LAT LON  the nearest place of the place tables", &run_place};
const probe::registration place_id_reg{"place-id", "ID  the place with that id", &run_place_id};
const probe::registration complete_reg{"place-complete", "'TEXT' [COUNTRY [LAT LON]]  the place search's lines",
                                       &run_place_complete};

}  // namespace place_probe
