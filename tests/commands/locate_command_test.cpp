// The locate command: the place a lookup found turned into the edits
// written into files, and its dialog's road when it ends without a place:
// the place table's file is closed whatever way the dialog ends.
#include "catalogue/location_cache.h"
#include "commands/command.h"
#include "commands/item_actions.h"
#include "commands/locate_command.h"
#include "file_commands_fixture.h"
#include "shell/service_identifiers.h"
#include "support/jpeg_bytes.h"
#include "web/location_auto_complete.h"

#include <gtest/gtest.h>

namespace locate_command_test {

using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::recorded_results;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::read_file;
using test_support::temp_folder;

TEST(LocatePlace, AnAnswerWithoutALocalitySetsTheCoordinatesAndClearsTheCity)
{
    temp_folder folder;
    const std::string raw = folder.write("a.nef", "raw bytes");
    folder.write("a.xmp", R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                          R"(<rdf:Description xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" photoshop:City="Old Town"/>)"
                          R"(</rdf:RDF></x:xmpmeta>)");
    const te::located_place place = te::place_of(te::read_place_details(
        R"({"result":{"search_components":[{"types":["country"],"long_name":"Norway"}],)"
        R"("geometry":{"location":{"lat":78.22,"lng":15.65}}}})"));
    ASSERT_FALSE(place.empty());
    recorded_results results;
    te::write_metadata_edits({te::file_path(raw)}, te::location_edits(place), {}, results, results);
    EXPECT_EQ(results.with(te::item_outcome::processed).size(), 1u);
    const std::string sidecar = read_file(folder / "a.xmp");
    EXPECT_EQ(sidecar.find("Old Town"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("Norway"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("GPSLatitude"), std::string::npos) << sidecar;
}

TEST(LocatePlace, AnErrorAnswerIsNoPlaceAndOfflineRecordsCarryTheirNumber)
{
    EXPECT_TRUE(te::place_of(te::read_place_details(R"({"status":"NOT_FOUND"})")).empty());
    te::place_record record;
    record.id = 2643741;
    record.latitude = 51.5;
    record.longitude = -0.09;
    const prop::metadata_edits edits = te::location_edits(te::place_of(record));
    EXPECT_EQ(edits.place_id, 2643741);
    EXPECT_EQ(edits.latitude, 51.5);
    EXPECT_TRUE(edits.city.empty());
    EXPECT_TRUE(edits.values.empty() && edits.removed.empty()) << "nothing but the place";
}

TEST(LocatePlace, TheServiceComesFromTheConfiguration)
{
    te::service_identifiers services;
    EXPECT_FALSE(te::places_service_of(services).usable());
    services.places_host = "places.example.org";
    services.places_key = "k";
    const te::places_service service = te::places_service_of(services);
    EXPECT_TRUE(service.usable());
    EXPECT_EQ(service.autocomplete_path, "/maps/api/place/autocomplete/json");
    EXPECT_EQ(service.details_path, "/maps/api/place/details/json");
    EXPECT_EQ(service.options.total_timeout_ms, 30'000);
}

// A place table with one place whose file is open once loaded.
struct locate_table {
    temp_folder folder;
    std::unique_ptr<te::location_cache> places;

    locate_table()
    {
        folder.write("countries.txt", "GB\tUnited Kingdom\tGBR\n");
        folder.write("states.txt", "GB\tENG\tEngland\n");
        folder.write("locations.txt", "2643743\t51.50853\t-0.12574\tENG\tGB\t8961989\tLondon\n");
        places = std::make_unique<te::location_cache>(te::folder_path::from_text(folder.path().c_str()));
    }
};

TEST(LocateCommand, TheDialogClosesThePlaceTableFileHoweverItEnds)
{
    const struct {
        const char* name;
        bool with_folder;  // the selection is refused
        int button;
        const char* last_shown;  // the start of the last pop-up's texts
    } cases[] = {
        {"Cancel", false, ui::id_cancel, "Locate|"},
        {"NothingChosen", false, ui::id_ok, "Locate|No location selected."},
        {"Refused", true, 0, "Locate|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder folder;
        browsing_test::browsing world;
        folder.write("album/x.jpg", "x");
        const auto photo = listed_file_item(folder.write("a.jpg", test_support::jpeg_bytes(8, 8)));
        if (c.with_folder)
            show_and_select(world, {listed_folder_item(folder / "album")}, {photo}, {0, 1});
        else
            show_and_select(world, {}, {photo}, {0});
        locate_table table;
        table.places->ensure_loaded();
        ASSERT_TRUE(table.places->places_file_open());
        int runs = 0;
        scripted_loop loop([&](ui::messge_popup&) { return ++runs == 1 ? c.button : 0; });
        {
            const ui::modal_loop_scope installed(loop);
            te::make_locate_command()->invoke(world.state);
        }
        ASSERT_FALSE(loop.shown.empty());
        EXPECT_EQ(loop.shown.back().rfind(c.last_shown, 0), 0u) << loop.shown.back();
        world.async.run_locations(*table.places);
        EXPECT_FALSE(table.places->places_file_open());
        EXPECT_STREQ(table.places->find_id(2643743).name.c_str(), "London") << "the next lookup opens it again";
        EXPECT_TRUE(world.state.recents().recent_locations.entries().empty());
    }
}

}  // namespace locate_command_test
