// tools/tsv-probe/place_search_command.cpp: the locate dialog's place
// search without the dialog.
//   tsv-probe place-search 'TEXT' --db FILE [--host HOST] [--ca FILE]
//       the lines the place entry lists for TEXT (an empty text: the
//       recent places given with --recent ID, oldest first), one JSON line
//       each, from the offline tables (te::find_data_file) and the places
//       service at HOST, through the web cache of the metadata database
//       FILE.
//   tsv-probe place-details ID --db FILE [--host HOST] [--ca FILE]
//       the place a details answer names, as the locate command reads it.
// The service's key comes from the environment variable TSV_PLACES_KEY,
// never from the command line.
#include "probe.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "platform/secret_store.h"
#include "web/location_auto_complete.h"
#include "web/places_answers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace place_search_probe {

struct place_search_options {
    std::string text;
    std::string db;
    std::vector<std::string> recent;
    te::places_service service;
};

bool read_place_search_options(std::span<char*> args, place_search_options& out)
{
    if (args.empty())
        return false;
    out.text = args[0];
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        const std::string name = args[i];
        if (name == "--db")
            out.db = args[i + 1];
        else if (name == "--host")
            out.service.host = args[i + 1];
        else if (name == "--ca")
            out.service.options.ca_file = args[i + 1];
        else if (name == "--recent")
            out.recent.push_back(args[i + 1]);
        else
            return false;
    }
    if (args.size() % 2 == 0)
        return false;
    if (const char* key = std::getenv("TSV_PLACES_KEY"))
        out.service.key = key;
    return !out.db.empty();
}

// The run's database and place table, with tasks run at once.
struct place_search_run {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db{index, context};
    te::location_cache places;
    te::direct_async_strategy async{db, places};
};

int run_place_search(std::span<char*> args)
{
    place_search_options options;
    if (!read_place_search_options(args, options)) {
        std::fprintf(stderr, "usage: tsv-probe place-search TEXT --db FILE [--host HOST] [--ca FILE] [--recent ID]...\n");
        return 2;
    }
    place_search_run run;
    if (!probe::open_database(run.db, options.db))
        return 1;
    run.places.ensure_loaded();
    auto source = std::make_shared<te::location_auto_complete>(run.async, options.service, nullptr, options.recent,
                                                                te::home_location{}, nullptr);
    if (!source->web_available())
        std::fprintf(stderr, "%s\n", te::places_offline_text);
    source->search(options.text, nullptr);
    for (const te::text_parts& line : source->results)
        std::printf("{\"text\":%s,\"score\":%d,\"id\":%s}\n", probe::json_quote(line.visible_text()).c_str(),
                    line.score, probe::json_quote(line.text).c_str());
    return 0;
}

int run_place_details(std::span<char*> args)
{
    place_search_options options;
    if (!read_place_search_options(args, options)) {
        std::fprintf(stderr, "usage: tsv-probe place-details ID --db FILE [--host HOST] [--ca FILE]\n");
        return 2;
    }
    place_search_run run;
    if (!probe::open_database(run.db, options.db))
        return 1;
    auto source = std::make_shared<te::location_auto_complete>(run.async, options.service, nullptr,
                                                                std::vector<std::string>{}, te::home_location{},
                                                                nullptr);
    const auto answer = source->wait_for_details(options.text);
    const te::place_details place = te::read_place_details(answer ? *answer : std::string());
    std::printf("{\"formatted\":%s,\"city\":%s,\"state\":%s,\"country\":%s,\"latitude\":%.6f,\"longitude\":%.6f}\n",
                probe::json_quote(place.formatted).c_str(), probe::json_quote(place.city).c_str(),
                probe::json_quote(place.state).c_str(), probe::json_quote(place.country).c_str(), place.latitude,
                place.longitude);
    return place.empty() ? 1 : 0;
}

const probe::registration place_search("place-search", "TEXT --db FILE [--host HOST] [--ca FILE]   place entry lines",
                                       run_place_search);
const probe::registration place_details("place-details", "ID --db FILE [--host HOST] [--ca FILE]   one web place",
                                        run_place_details);

}  // namespace place_search_probe
