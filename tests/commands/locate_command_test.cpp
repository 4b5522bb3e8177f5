// The locate command: the place a lookup found turned into the edits
// written into files, and its dialog's road when it ends without a place:
// the place table's file is closed whatever way the dialog ends.
#include "catalogue/location_cache.h"
#include "commands/command.h"
#include "commands/item_actions.h"
#include "commands/locate_command.h"
#include "file_commands_fixture.h"
#include "platform/faulty_write_fs.h"
#include "render/resource_cache.h"
#include "shell/service_identifiers.h"
#include "support/jpeg_bytes.h"
#include "ui/list_window.h"
#include "web/location_auto_complete.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace locate_command_test {

using file_commands_test::listed_file_item;
using file_commands_test::listed_folder_item;
using file_commands_test::recorded_results;
using file_commands_test::scripted_loop;
using file_commands_test::show_and_select;
using test_support::read_file;
using test_support::temp_folder;

// The answer names a country but no locality. The old city has to go, or the sidecar would join
// the new coordinates to a town they do not belong to.
TEST(LocatePlace, AnAnswerWithoutALocalitySetsTheCoordinatesAndClearsTheCity)
{
    temp_folder folder;
    // The content need not be a real picture, as the edits for this file go into the sidecar
    // beside it.
    const std::string raw = folder.write("a.nef", "raw bytes");
    folder.write("a.xmp", R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                          R"(<rdf:Description xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" photoshop:City="Old Town"/>)"
                          R"(</rdf:RDF></x:xmpmeta>)");
    const te::located_place place = te::place_of(te::read_place_details(
        R"({"result":{"search_components":[{"types":["country"],"long_name":"Norway"}],)"
        R"("geometry":{"location":{"lat":78.22,"lng":15.65}}}})"));
    // A missing city alone does not make a place empty.
    ASSERT_FALSE(place.empty());
    recorded_results results;
    // One recorder is passed for both of the last two parameters, so outcomes and completions end
    // up in the same object.
    te::write_metadata_edits({te::file_path(raw)}, te::location_edits(place), {}, results, results);
    EXPECT_EQ(results.with(te::item_outcome::processed).size(), 1u);
    const std::string sidecar = read_file(folder / "a.xmp");
    EXPECT_EQ(sidecar.find("Old Town"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("Norway"), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("GPSLatitude"), std::string::npos) << sidecar;
}

// A sidecar that holds a city and coordinates (50°30'N 14°15'E).
constexpr char locate_sidecar_with_place[] =
    R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
    R"(<rdf:Description xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" xmlns:exif="http://ns.adobe.com/exif/1.0/")"
    R"( photoshop:City="Old Town" exif:GPSLatitude="50,30.0N" exif:GPSLongitude="14,15.0E"/>)"
    R"(</rdf:RDF></x:xmpmeta>)";

TEST(LocatePlace, AnErrorAnswerWritesNothingAndCompletesTheRun)
{
    temp_folder folder;
    const std::string raw = folder.write("a.nef", "raw bytes");
    folder.write("a.xmp", locate_sidecar_with_place);
    // An answer with a status and no result is read without an exception and gives an empty place.
    const te::located_place place = te::place_of(te::read_place_details(R"({"status":"NOT_FOUND"})"));
    EXPECT_TRUE(place.empty());
    recorded_results results;
    // Overwriting is allowed here, so it is the empty place and not the option that keeps the file
    // as it was.
    const platform::result<void> written = te::write_located_place(place, {te::file_path(raw)}, {true}, results, results);
    // The error is read next, so the test has to stop here if there is none.
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().error, ENOENT);
    EXPECT_EQ(written.text(), te::location_not_found_text) << "the text the command shows";
    // Leaving early must still complete the run, or a pop-up waiting for its end would stay open.
    EXPECT_EQ(results.completions, 1) << "the run ends";
    EXPECT_TRUE(results.outcomes.empty());
    EXPECT_EQ(read_file(folder / "a.xmp"), locate_sidecar_with_place) << "no file changes";
    EXPECT_EQ(read_file(folder / "a.nef"), "raw bytes");
}

TEST(LocatePlace, OverwriteGpsCoordinatesDecidesWhetherTheFilesCoordinatesStay)
{
    const struct {
        bool overwrite;
        // The new latitude of 50.075 is 50 degrees and 0.075 * 60 = 4.5 minutes, which is 4
        // minutes 30 seconds, written "50,4,30N". The kept one stays in the form it had,
        // "50,30.0N".
        const char* latitude;  // as the sidecar holds it afterwards
    } cases[] = {{false, "50,30.0N"}, {true, "50,4,30N"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overwrite ? "overwrite" : "keep");
        // Each case starts from a fresh sidecar, since the case before has already changed its
        // own.
        temp_folder folder;
        const std::string raw = folder.write("a.nef", "raw bytes");
        folder.write("a.xmp", locate_sidecar_with_place);
        te::located_place place;
        place.city = "Prague";
        place.country = "Czechia";
        place.latitude = 50.075;
        place.longitude = 14.425;
        recorded_results results;
        ASSERT_TRUE(te::write_located_place(place, {te::file_path(raw)}, {c.overwrite}, results, results));
        EXPECT_EQ(results.with(te::item_outcome::processed).size(), 1u);
        const std::string sidecar = read_file(folder / "a.xmp");
        // Only the coordinates depend on the option; the city is replaced in both cases.
        EXPECT_NE(sidecar.find(c.latitude), std::string::npos) << sidecar;
        EXPECT_NE(sidecar.find("Prague"), std::string::npos) << "the names change either way\n" << sidecar;
        EXPECT_EQ(sidecar.find("Old Town"), std::string::npos) << sidecar;
    }
}

// Two kinds of failure are covered: a sidecar that cannot be read, made with a real folder, and
// writes that fail, made by the file system passed in.
TEST(LocatePlace, AFileThatCannotBeWrittenIsRecordedWithItsCauseAndTheRunGoesOn)
{
    const struct {
        const char* name;
        bool sidecar_is_a_folder;
        platform::write_fault fault;
        const char* cause;  // as the run shows it after the file's name; "@" stands for the test's folder
    } cases[] = {
        {"SidecarIsAFolder", true, platform::write_fault::none, "the sidecar @/a.xmp cannot be read"},
        {"DiskFull", false, platform::write_fault::disk_full, "No space left on device"},
        {"ReadOnlyFileSystem", false, platform::write_fault::read_only_fs, "Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder folder;
        const std::string raw = folder.write("a.nef", "raw bytes");
        // A folder under the sidecar's name makes the read fail without any injected fault.
        if (c.sidecar_is_a_folder)
            std::filesystem::create_directory(folder / "a.xmp");
        te::located_place place;
        place.city = "Prague";
        place.latitude = 50.075;
        place.longitude = 14.425;
        // Writes go through this object and fail in the way the case names; with none, it adds no
        // failure of its own.
        platform::faulty_write_fs fs(c.fault);
        recorded_results results;
        const platform::result<void> written =
            te::write_located_place(place, {te::file_path(raw)}, {}, results, results, fs);
        // The returned result tells only whether there was a place to write. What happened to a
        // file is told by the recorder, so a full disk still gives success here.
        EXPECT_TRUE(written) << "the place was found: " << written.text();
        std::string cause = c.cause;
        // The folder's path is known only at run time, so it is put in now. Causes without "@"
        // stay as they are.
        if (const std::size_t at = cause.find('@'); at != std::string::npos)
            cause.replace(at, 1, folder.path());
        // The whole list is compared, so a failure recorded twice would be noticed too.
        EXPECT_EQ(results.with(te::item_outcome::failed), std::vector<std::string>{"a.nef: " + cause});
        EXPECT_EQ(results.completions, 1);
        // A failed edit must leave the picture's own bytes untouched.
        EXPECT_EQ(read_file(folder / "a.nef"), "raw bytes");
    }
}

// A record from the place table has a number, which the edits pass on as the place id. The name is
// left unset here, so no city may appear in the edits.
TEST(LocatePlace, OfflineRecordsCarryTheirNumber)
{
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
    // Without host and key the service cannot be used, and the caller can learn this before any
    // request is made.
    EXPECT_FALSE(te::places_service_of(services).usable());
    services.places_host = "places.example.org";
    services.places_key = "k";
    // The service is built anew because the configuration has changed. Host and key are all it
    // needs; the paths and the limit of 30 seconds are filled in.
    const te::places_service service = te::places_service_of(services);
    EXPECT_TRUE(service.usable());
    EXPECT_EQ(service.autocomplete_path, "/maps/api/place/autocomplete/json");
    EXPECT_EQ(service.details_path, "/maps/api/place/details/json");
    EXPECT_EQ(service.options.total_timeout_ms, 30'000);

    // The host and key of the place lookup are set by now, which shows that the map does not make
    // do with them.
    EXPECT_FALSE(te::map_service_of(services).usable()) << "no map without its script address and key";
    services.maps_script = "https://maps.example.org/maps/api/js";
    services.maps_key = "mk";
    EXPECT_TRUE(te::map_service_of(services).usable());
}

// A place table with one place whose file is open once loaded.
struct locate_table {
    // Declared before the cache so that it is destroyed after it, as the cache can still hold a
    // file in this folder open.
    temp_folder folder;
    std::unique_ptr<te::location_cache> places;

    locate_table()
    {
        // The three tables are tied together by codes: the row for London names ENG and GB, which
        // the other two files explain. Columns are parted by tabs, so spaces must not replace
        // them.
        folder.write("countries.txt", "GB\tUnited Kingdom\tGBR\n");
        folder.write("states.txt", "GB\tENG\tEngland\n");
        folder.write("locations.txt", "2643743\t51.50853\t-0.12574\tENG\tGB\t8961989\tLondon\n");
        // Making the cache only tells it the folder; the tests that need the data loaded call
        // ensure_loaded.
        places = std::make_unique<te::location_cache>(te::folder_path::from_text(folder.path().c_str()));
    }
};

// Three ways out are tried: cancel, OK with no place chosen, and a selection the command refuses
// because it holds a folder.
TEST(LocateCommand, TheDialogClosesThePlaceTableFileHoweverItEnds)
{
    const struct {
        const char* name;
        bool with_folder;  // the selection is refused
        int button;
        // Compared as a prefix, so the cases need not spell out all the texts of the pop-up.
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
        // The positions 0 and 1 select both the folder and the photo, which brings about the
        // refusal.
        if (c.with_folder)
            show_and_select(world, {listed_folder_item(folder / "album")}, {photo}, {0, 1});
        else
            show_and_select(world, {}, {photo}, {0});
        locate_table table;
        table.places->ensure_loaded();
        // The file has to be open beforehand, or the check that it was closed would pass without
        // proving anything.
        ASSERT_TRUE(table.places->places_file_open());
        int runs = 0;
        // Only the first round gets the button of the case, and later rounds get 0. OK without a
        // place leads to a further message, which would otherwise be answered with OK again.
        scripted_loop loop([&](ui::messge_popup&) { return ++runs == 1 ? c.button : 0; });
        {
            // The inner block limits how long the scripted loop stands in for the real one.
            const ui::modal_loop_scope installed(world.context, loop);
            te::make_locate_command()->invoke(world.state);
        }
        ASSERT_FALSE(loop.shown.empty());
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(loop.shown.back().rfind(c.last_shown, 0), 0u) << loop.shown.back();
        // The closing is queued as work on the place table and not done by the dialog itself, so
        // the queue has to run before the file is looked at.
        world.async.run_locations(*table.places);
        EXPECT_FALSE(table.places->places_file_open());
        EXPECT_STREQ(table.places->find_id(2643743).name.c_str(), "London") << "the next lookup opens it again";
        // None of these endings chose a place, so none may add to the recent locations.
        EXPECT_TRUE(world.state.recents().recent_locations.entries().empty());
    }
}

// The place list is ten lines high, as the program list is, whatever it
// holds.
TEST(LocateCommand, ThePlaceListAsksForTenLines)
{
    temp_folder folder;
    browsing_test::browsing world;
    const auto photo = listed_file_item(folder.write("a.jpg", test_support::jpeg_bytes(8, 8)));
    show_and_select(world, {}, {photo}, {0});
    locate_table table;
    // Stays -1 when the dialog holds no list, so a missing list fails the test as well.
    int asked = -1;
    scripted_loop loop([&](ui::messge_popup& popup) {
        // The dialog's widgets exist only while it runs, so the height is read inside the loop.
        // The search goes through nested children too.
        for (const QWidget* child : popup.host().findChildren<QWidget*>())
            if (const auto* list = dynamic_cast<const ui::list_window*>(child))
                asked = list->preferred_height();
        // Cancel ends the dialog after its first round, with nothing written.
        return ui::id_cancel;
    });
    {
        const ui::modal_loop_scope installed(world.context, loop);
        te::make_locate_command()->invoke(world.state);
    }
    // Work the dialog queued is run while the table still exists.
    world.async.run_locations(*table.places);
    // Each line takes the font height plus 4, and 8 are added once for the whole list: a font
    // height of 16 would give 10 * 20 + 8 = 208.
    EXPECT_EQ(asked, 10 * (ui::get_font_height(0) + 4) + 8);
}

}  // namespace locate_command_test
