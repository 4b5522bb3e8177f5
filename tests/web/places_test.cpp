// The places web service client: its reading of the service's answers, and
// the place search against a small offline table, a real metadata database
// (its web cache) and a fake service on loopback HTTPS that counts what it
// was asked.
#include "catalogue/async_strategy.h"
#include "commands/locate_command.h"
#include "shell/service_identifiers.h"
#include "catalogue/database.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "platform/secret_store.h"
#include "support/german_locale.h"
#include "tls_test_server.h"
#include "web/location_auto_complete.h"
#include "web/map_scripts.h"
#include "web/places_answers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace places_test {

using test_support::temp_folder;
using test_support::test_reply;
using test_support::tls_test_server;

// The three offline files have tab-separated fields. A place row names its state and country by
// code, and the other two files turn these into words: ENG and GB make "City of London, England,
// United Kingdom". Prague's state code is empty, so its line is just "Prague, Czechia".
const char* const places_countries = "GB\tUnited Kingdom\tGBR\nCZ\tCzechia\tCZE\n";
const char* const places_states = "GB\tENG\tEngland\n";
const char* const places_rows =
    "2643741\t51.51279\t-0.09184\tENG\tGB\t7556900\tCity of London\n"
    "2643743\t51.50853\t-0.12574\tENG\tGB\t8961989\tLondon\n"
    "2643744\t51.4\t-0.3\tENG\tGB\t1000\tLondinium\n"
    "3067696\t50.08804\t14.42076\t\tCZ\t1165581\tPrague\n";

// The autocomplete answer for "pra": "Praha, Česko" with "Pra" matched,
// and a second place whose match runs to the end of its two-byte text.
const char* const prague_predictions = R"({"predictions":[
    {"description":"Praha, \u010cesko","place_id":"web-praha","matched_substrings":[{"offset":0,"length":3}]},
    {"description":"Nov\u00e9 M\u011bsto","place_id":"web-nove","matched_substrings":[{"offset":5,"length":5}]}]})";

// A details answer with every part.
const char* const prague_details = R"({"result":{"formatted_search":"Prague, Czechia",
    "search_components":[{"types":["locality","political"],"long_name":"Prague"},
                         {"types":["administrative_area_level_1"],"long_name":"Prague Region"},
                         {"types":["administrative_area_level_2"],"long_name":"Hlavní město Praha"},
                         {"types":["COUNTRY"],"long_name":"Czechia"}],
    "geometry":{"location":{"lat":50.0755,"lng":14.4378}}},"status":"OK"})";

TEST(PlacesAnswers, CharacterOffsetsBecomeByteOffsetsByCodePoints)
{
    // The characters take 1, 2, 3, 4 and 1 bytes, 11 in all. Character 3 therefore starts at byte
    // 1 + 2 + 3 = 6 and character 4 at byte 10. The emoji counts as one character, not as the two
    // units UTF-16 would give it. Negative offsets go to 0, and offsets past the end to the text's
    // length.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
    const struct {
        std::int64_t characters;
        std::size_t byte;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 3}, {3, 6}, {4, 10}, {5, 11}, {6, 11}, {1000, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(te::character_to_byte(text, c.characters), c.byte) << c.characters;
    EXPECT_EQ(te::character_to_byte("", 3), 0u);
}

TEST(PlacesAnswers, PredictionsWithTheirMatchedRanges)
{
    const auto predictions = te::read_predictions(prague_predictions);
    ASSERT_EQ(predictions.size(), 2u);
    // The literal is split because 'e' is a hexadecimal digit and would otherwise be read as part
    // of the \x8C escape.
    EXPECT_EQ(predictions[0].description, "Praha, \xC4\x8C" "esko");
    EXPECT_EQ(predictions[0].place_id, "web-praha");
    EXPECT_EQ(predictions[0].matches, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}}));
    // "Nové Město": characters 5..10 are "Město", bytes 6..12, the text's end.
    const std::string nove = predictions[1].description;
    // The second number of a pair is an end offset and not a length: "Město" is six bytes long,
    // but its pair is 6 and 12. The first prediction cannot show the difference, because it starts
    // at 0.
    EXPECT_EQ(predictions[1].matches, (std::vector<std::pair<std::size_t, std::size_t>>{{6, nove.size()}}));
    const auto lines = te::prediction_lines(predictions);
    ASSERT_EQ(lines.size(), 2u);
    // A line shows the description, while its text field carries the place id, which is what a
    // later lookup needs.
    EXPECT_EQ(lines[1].visible_text(), nove);
    EXPECT_EQ(lines[1].text, "web-nove");
    EXPECT_EQ(lines[0].score, 0);

    // An answer that cannot be read and an error answer both give an empty list, so callers have
    // no separate failure to handle.
    EXPECT_TRUE(te::read_predictions("not json").empty());
    EXPECT_TRUE(te::read_predictions(R"({"status":"REQUEST_DENIED"})").empty());
}

TEST(PlacesAnswers, DetailsNameTheLocalityTheSecondLevelAndTheCountry)
{
    const te::place_details prague = te::read_place_details(prague_details);
    EXPECT_EQ(prague.formatted, "Prague, Czechia");
    EXPECT_EQ(prague.city, "Prague");
    EXPECT_EQ(prague.state, "Hlavní město Praha") << "the second administrative level, not the first";
    EXPECT_EQ(prague.country, "Czechia") << "types compare without regard to case";
    EXPECT_DOUBLE_EQ(prague.latitude, 50.0755);
    EXPECT_DOUBLE_EQ(prague.longitude, 14.4378);
    EXPECT_FALSE(prague.empty());

    const te::place_details sea = te::read_place_details(
        R"({"result":{"search_components":[],"geometry":{"location":{"lat":10,"lng":-20.5}}}})");
    EXPECT_TRUE(sea.city.empty());
    // Whole JSON numbers are accepted as coordinates just like fractions.
    EXPECT_EQ(sea.latitude, 10);
    EXPECT_EQ(sea.longitude, -20.5);
    EXPECT_FALSE(sea.empty()) << "coordinates alone are a place";

    // The last answer has its latitude as a string. One unusable coordinate empties the whole
    // place, although the longitude is a proper number.
    for (const char* error : {R"({"status":"INVALID_REQUEST"})", "", "<html>",
                              R"({"result":{"geometry":{"location":{"lat":"50","lng":14}}}})"}) {
        SCOPED_TRACE(error);
        EXPECT_TRUE(te::read_place_details(error).empty());
    }
}

TEST(PlacesAnswers, OfflineIdsAreDigitsWithSeparators)
{
    // The two kinds of id are told apart by their form alone. Commas are allowed because a number
    // may have been stored with grouping, and parse_digits skips them. One letter is enough to
    // make it a web id, and an empty text is not an offline id.
    EXPECT_TRUE(te::is_offline_place_id("2,643,741"));
    EXPECT_EQ(str::parse_digits("2,643,741"), 2643741);
    EXPECT_TRUE(te::is_offline_place_id("2643741"));
    EXPECT_FALSE(te::is_offline_place_id("ChIJ2643741"));
    EXPECT_FALSE(te::is_offline_place_id(""));
}

// Async workers on threads of their own (joined at the end); the other
// queues run at once on the posting thread.
class places_threads final : public te::async_strategy {
public:
    // Keeps references only, so the database and the table must outlive this object.
    places_threads(te::database& db, te::location_cache& places) : m_db(db), m_places(places) {}
    // Joins in the destructor body, while the members still exist. Destroying a std::thread that
    // can still be joined would end the program.
    ~places_threads() override { join(); }

    // Runs the task before returning, on whichever thread called. The lock lets one worker at a
    // time use the database. A database task must not queue another one, because a std::mutex
    // cannot be locked twice by the same thread.
    void queue_database(std::function<void(te::database&)> task) override
    {
        const std::lock_guard lock(m_db_mutex);
        task(m_db);
    }
    void queue_location(std::function<void(te::location_cache&)> task) override { task(m_places); }
    // Tasks are kept here and run by settle(), not at once. Workers post them, but the callbacks
    // then run on the test's thread, where the results are read.
    void queue_ui(std::function<void()> task) override
    {
        const std::lock_guard lock(m_ui_mutex);
        m_ui.push_back(std::move(task));
    }
    // The thread starts running as soon as it is added, perhaps before this function returns.
    void queue_async(std::function<void()> task) override
    {
        const std::lock_guard lock(m_threads_mutex);
        m_threads.emplace_back(std::move(task));
    }
    // Does nothing, and its callback is not called. A test that needs item flags cannot use this
    // strategy.
    void load_item_flags(std::function<void(te::item_flag_map)>) override {}

    // Takes one thread out under the lock and joins it with the lock released. A worker may call
    // queue_async itself, and holding the mutex during the join would then block both for good.
    // The loop goes on until the list is empty, so threads added meanwhile are joined too.
    void join()
    {
        for (;;) {
            std::thread next;
            {
                const std::lock_guard lock(m_threads_mutex);
                if (m_threads.empty())
                    return;
                next = std::move(m_threads.front());
                m_threads.erase(m_threads.begin());
            }
            next.join();
        }
    }
    // Joins every worker, then runs the user-interface tasks.
    void settle()
    {
        // The workers must finish first, or a task they have yet to post would be missed.
        join();
        std::vector<std::function<void()>> tasks;
        {
            const std::lock_guard lock(m_ui_mutex);
            // Swapping the list out lets the tasks run without the lock, so they may post more.
            // Whatever they post waits for the next call to settle().
            tasks.swap(m_ui);
        }
        for (auto& task : tasks)
            task();
    }

private:
    te::database& m_db;
    te::location_cache& m_places;
    std::mutex m_db_mutex;
    std::mutex m_ui_mutex;
    std::vector<std::function<void()>> m_ui;
    std::mutex m_threads_mutex;
    std::vector<std::thread> m_threads;
};

// A map that records what it was told.
class recorded_map final : public te::place_map_i {
public:
    // Both calls go into one list as text, so a test can check their order as well as their
    // arguments.
    void show_place(const std::string& id) override { calls.push_back("place " + id); }
    void show_location(double latitude, double longitude) override
    {
        calls.push_back(str::format("location %.5f %.5f", latitude, longitude));
    }
    std::vector<std::string> calls;
};

// The offline table, a database and a fake service whose answers the test
// sets; counts the requests per path.
struct places_world {
    temp_folder folder;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    std::unique_ptr<te::database> db;
    std::unique_ptr<te::location_cache> table;
    std::mutex mutex;
    int status = 200;
    std::vector<std::string> asked;
    test_support::test_identity identity;
    // Runs on the server's side, so the lock guards the list and the status against the test's
    // thread. Only the request line is kept, and a connection without a request leaves an empty
    // entry. Paths without /autocomplete/ get the details answer.
    tls_test_server server{identity, [this](const std::string& request) {
        const std::lock_guard lock(mutex);
        const std::string line = request.substr(0, request.find("\r\n"));
        asked.push_back(line);
        test_reply reply;
        reply.status = status;
        reply.body = line.find("/autocomplete/") != std::string::npos ? prague_predictions : prague_details;
        return reply;
    }};
    std::unique_ptr<places_threads> threads;
    std::shared_ptr<recorded_map> map = std::make_shared<recorded_map>();

    explicit places_world(test_support::test_identity shown = test_support::test_identity::good) : identity(shown)
    {
        folder.write("countries.txt", places_countries);
        folder.write("states.txt", places_states);
        folder.write("locations.txt", places_rows);
        // The table is built from the folder, so the three files must be written before it loads.
        table = std::make_unique<te::location_cache>(te::folder_path::from_text(folder.path().c_str()));
        table->ensure_loaded();
        reopen();
    }

    // Closes the database and opens it again, as a new run would.
    void reopen()
    {
        threads.reset();
        db.reset();
        db = std::make_unique<te::database>(index, context);
        db->open(te::folder_path::from_text(folder.path().c_str()), "places_cache");
        threads = std::make_unique<places_threads>(*db, *table);
    }

    // The default key contains '&', so a request that did not encode it would show in the recorded
    // line.
    te::places_service service(const std::string& key = "k&y")
    {
        te::places_service s;
        s.host = server.host();
        s.key = key;
        s.options = test_support::trusting_options(server);
        return s;
    }

    std::shared_ptr<te::location_auto_complete> search_source(std::vector<std::string> recent = {},
                                                              te::places_service s = {})
    {
        // An empty host stands for "no service given". A test that wants no web at all passes an
        // empty key with the host set, so that its choice is not replaced here.
        if (s.host.empty())
            s = service();
        return std::make_shared<te::location_auto_complete>(*threads, s, map, std::move(recent), te::home_location{},
                                                            nullptr);
    }

    // The visible texts of `source`'s results after searching `text`.
    std::vector<std::string> lines_for(te::location_auto_complete& source, const std::string& text)
    {
        bool notified = false;
        source.search(text, [&] { notified = true; });
        threads->settle();
        EXPECT_TRUE(notified) << text;
        std::vector<std::string> out;
        for (const auto& line : source.results)
            out.push_back(line.visible_text());
        return out;
    }

    std::size_t requests()
    {
        const std::lock_guard lock(mutex);
        return asked.size();
    }
};

TEST(PlaceSearch, ShortTextsAndTwoLocalLinesNeverAskTheWeb)
{
    places_world world;
    auto source = world.search_source();
    EXPECT_EQ(world.lines_for(*source, "pra"), std::vector<std::string>{"Prague, Czechia"}) << "3 bytes: local only";
    // Four bytes would be long enough for a web search, so here it is the two local lines that
    // hold it back. City of London contains the letters as well but is not listed.
    EXPECT_EQ(world.lines_for(*source, "lond").size(), 2u) << "London and Londinium";
    EXPECT_EQ(world.requests(), 0u);
}

TEST(PlaceSearch, TheServiceConfigurationsTrustedRootsReachThePlacesClient)
{
    places_world world;
    // Host, key and trust file all come from the configuration text. If ca_file were lost on the
    // way, the test server's certificate would be refused and only the table's line would be left.
    const std::string config = world.folder.write(
        "services.conf", "places_host = " + world.server.host() + "\nplaces_key = k\nca_file = " + world.server.ca_file() + "\n");
    const te::service_identifiers configured = te::read_service_identifiers(config);
    auto source = world.search_source({}, te::places_service_of(configured));
    EXPECT_EQ(world.lines_for(*source, "prag").size(), 3u) << "the service answered over the configured trust";
    EXPECT_EQ(world.requests(), 1u);
}

TEST(PlaceSearch, AServiceWithAnotherHostsOrAnExpiredCertificateIsNotAsked)
{
    // The user sees no error for a refused service: the local line is still listed and the search
    // still reports back.
    for (const auto identity : {test_support::test_identity::wrong_host, test_support::test_identity::expired}) {
        SCOPED_TRACE(identity == test_support::test_identity::expired ? "expired" : "wrong host");
        places_world world(identity);
        auto source = world.search_source();
        EXPECT_EQ(world.lines_for(*source, "prag"), std::vector<std::string>{"Prague, Czechia"}) << "the table only";
        // The host name is checked once the handshake is done: the server
        // may see the connection, but no byte of a request may follow.
        const std::lock_guard lock(world.mutex);
        const auto heard = std::count_if(world.asked.begin(), world.asked.end(),
                                         [](const std::string& line) { return !line.empty(); });
        EXPECT_EQ(heard, 0) << "a refused peer hears no request";
    }
}

TEST(PlaceSearch, OneLocalLineIsFollowedByWebLinesAndTheCacheAnswersAfterwards)
{
    places_world world;
    {
        auto source = world.search_source();
        const auto lines = world.lines_for(*source, "prag");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Prague, Czechia") << "the table's line first";
        EXPECT_EQ(lines[1], "Praha, \xC4\x8C" "esko");
        EXPECT_EQ(source->results[1].text, "web-praha");
        // The four-byte text found one local line, so the web was asked, and its two predictions
        // follow the table's line.
        ASSERT_EQ(world.requests(), 1u);
        EXPECT_EQ(world.asked[0], "GET /maps/api/place/autocomplete/json?input=prag&key=k%26y HTTP/1.1");
        EXPECT_EQ(world.lines_for(*source, "prag").size(), 3u);
        EXPECT_EQ(world.requests(), 1u) << "answered from the cache";
    }
    // The source's scope has ended by now, as reopen() requires. The new source starts empty, so
    // its web lines must come from the database.
    world.reopen();
    auto later = world.search_source();
    EXPECT_EQ(world.lines_for(*later, "prag").size(), 3u);
    EXPECT_EQ(world.requests(), 1u) << "the cache outlives the run";
}

TEST(PlaceSearch, AFailedRequestIsNotCachedAndIsAskedAgain)
{
    places_world world;
    // With status 500 the body is still a well-formed list of predictions, so it is the status
    // that must keep it out of both the results and the cache.
    world.status = 500;
    auto source = world.search_source();
    EXPECT_EQ(world.lines_for(*source, "prag"), std::vector<std::string>{"Prague, Czechia"});
    world.status = 200;
    EXPECT_EQ(world.lines_for(*source, "prag").size(), 3u);
    EXPECT_EQ(world.requests(), 2u);
}

TEST(PlaceSearch, TheTypedTextIsPercentEncodedAndTheListHoldsAtMostTen)
{
    places_world world;
    std::string many = R"({"predictions":[)";
    // Fourteen predictions, P0 to P13, are more than the list can hold. The comma is left out
    // before the first one to keep the JSON valid.
    for (int i = 0; i < 14; ++i)
        many += std::string(i ? "," : "") + R"({"description":"P)" + std::to_string(i) + R"(","place_id":"p"})";
    many += "]}";
    // Writing the answer straight into the cache under the search's own key spares the server. The
    // text has no local match, so all ten lines come from the web.
    world.db->write_web_cache("auto_complete_location:x y&z=1", many);
    auto source = world.search_source();
    EXPECT_EQ(world.lines_for(*source, "x y&z=1").size(), 10u);
    EXPECT_EQ(world.requests(), 0u) << "the cache key is the text as typed";
    world.db->write_web_cache("auto_complete_location:prag", many);
    const auto lines = world.lines_for(*source, "prag");
    ASSERT_EQ(lines.size(), 10u) << "the table's line and nine web lines";
    EXPECT_EQ(lines[0], "Prague, Czechia");
    EXPECT_EQ(lines[9], "P8");
    (void)world.lines_for(*source, "a b&c");
    ASSERT_EQ(world.requests(), 1u);
    EXPECT_EQ(world.asked[0], "GET /maps/api/place/autocomplete/json?input=a%20b%26c&key=k%26y HTTP/1.1");
}

TEST(PlaceSearch, WithoutAServiceOnlyTheTableAnswers)
{
    places_world world;
    // The host stays set and only the key is empty, so this shows that a missing key alone turns
    // the web off.
    te::places_service none = world.service("");
    auto source = world.search_source({}, none);
    EXPECT_FALSE(source->web_available());
    EXPECT_EQ(world.lines_for(*source, "prag"), std::vector<std::string>{"Prague, Czechia"});
    EXPECT_EQ(world.requests(), 0u);
}

TEST(PlaceSearch, AnEmptyTextListsTheRecentPlacesNewestFirst)
{
    places_world world;
    // Oldest first, as the recent list keeps them; 999 is no longer in the table.
    auto source = world.search_source({"2643743", "web-praha", "999", "2,643,741"});
    // The list is reversed and 999 is dropped without leaving a gap. The last id still counts as
    // offline with its commas. The name for web-praha is not in the table; it comes from the
    // formatted text of the service's details answer.
    EXPECT_EQ(world.lines_for(*source, ""),
              (std::vector<std::string>{"City of London, England, United Kingdom", "Prague, Czechia",
                                        "London, England, United Kingdom"}));
    std::vector<int> scores;
    for (const auto& line : source->results)
        scores.push_back(line.score);
    // Scores count down from 100 over the lines actually shown, so the dropped id uses up no
    // score.
    EXPECT_EQ(scores, (std::vector<int>{100, 99, 98}));
    EXPECT_EQ(source->results[1].text, "web-praha");
    EXPECT_TRUE(source->query_empty);
}

TEST(PlaceSearch, AStalledServiceTimesOutAndItsLateAnswerIsDropped)
{
    temp_folder folder;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db(index, context);
    db.open(te::folder_path::from_text(folder.path().c_str()), "stalled");
    te::location_cache table{te::folder_path::from_text(folder.path().c_str())};
    // Takes the connection but sends no answer, so the client's own limits have to end the wait.
    tls_test_server silent(200, "", tls_test_server::answer::silent);
    te::places_service service;
    service.host = silent.host();
    service.key = "k";
    service.options = test_support::trusting_options(silent);
    // The wait of 100 ms ends well before the request does at 1500 ms, so the answer arrives after
    // the caller has given up. The request's limit is also what lets join() below come to an end.
    service.options.total_timeout_ms = 1500;
    service.wait_ms = 100;
    places_threads threads(db, table);
    auto source = std::make_shared<te::location_auto_complete>(threads, service, nullptr,
                                                                std::vector<std::string>{}, te::home_location{},
                                                                nullptr);
    EXPECT_FALSE(source->wait_for_details("web-praha")) << "the wait ends by itself";
    threads.join();  // the late (empty) answer arrives now and goes nowhere

    std::atomic<bool> closing{true};
    // A wait of a minute would be plain to see, so a quick return has to come from the closing
    // callback. That callback already answers true when the wait begins.
    service.wait_ms = 60'000;
    auto closed = std::make_shared<te::location_auto_complete>(threads, service, nullptr, std::vector<std::string>{},
                                                               te::home_location{}, [&] { return closing.load(); });
    EXPECT_FALSE(closed->wait_for_details("web-praha")) << "the program's exit ends the wait";
}

TEST(PlaceSearch, TheHighlightedPlaceMovesTheMap)
{
    places_world world;
    auto source = world.search_source();
    source->show_on_map("web-praha");
    source->show_on_map("3067696");
    // The id has the offline form but is not in the table. The lookup gives 180 for both
    // coordinates, and the map is still told.
    source->show_on_map("123");
    world.threads->settle();
    EXPECT_EQ(world.map->calls, (std::vector<std::string>{"place web-praha", "location 50.08804 14.42076",
                                                         "location 180.00000 180.00000"}));
}

using PlacesGermanLocale = test_support::german_locale_test;

TEST_F(PlacesGermanLocale, MapScriptsKeepTheirDotsWhereTheLocaleWritesCommas)
{
    EXPECT_EQ(te::location_marker_script(50.0755, -14.5),
              "try { set_location_marker(new google.maps.LatLng(50.075500, -14.500000)); } catch(e) {}");
    EXPECT_EQ(te::default_location_script(51.50051, -0.12883),
              "try { default_loc = new google.maps.LatLng(51.500510, -0.128830); } catch(e) {}");
}

TEST(MapScripts, EscapePlaceIdsAndRunOncePerPlace)
{
    // Quotes and backslashes are escaped so that the id stays inside its quoted string. The '<'
    // becomes \x3C because "</script>" would end the script element even within a string. The C++
    // literal doubles each backslash.
    EXPECT_EQ(te::place_marker_script("a'b\\c</script>"),
              "try { set_place_marker('a\\'b\\\\c\\x3C/script>'); } catch(e) {}");

    // Each call returns whether a script has to run, judged against the last position shown.
    // Places and points share one memory, so a change from one kind to the other counts as a move.
    te::map_position map;
    EXPECT_TRUE(map.show_place("web-praha"));
    EXPECT_FALSE(map.show_place("web-praha")) << "the same web place twice runs one script";
    EXPECT_TRUE(map.show_location(50.08804, 14.42076));
    EXPECT_FALSE(map.show_location(50.08804, 14.42076)) << "two offline places at one point move the map once";
    EXPECT_TRUE(map.show_place("web-nove"));
}

TEST(MapScripts, TheLibraryComesFromAnHttpsAddressOrThisComputer)
{
    // Plain http is accepted for this computer alone, and the host must match in full:
    // "127.0.0.1.example.org" and "localhostile.org" merely begin like local names. A query is
    // refused because the script adds its own after the address, and a quote because the address
    // stands inside a quoted string.
    const struct {
        const char* address;
        bool usable;
    } cases[] = {
        {"https://maps.example.org/maps/api/js", true},
        {"https://maps.example.org:8443/maps/api/js", true},
        {"http://127.0.0.1:8080/maps/api/js", true},
        {"http://localhost/maps/api/js", true},
        {"http://[::1]:80/maps/api/js", true},
        {"http://maps.example.org/maps/api/js", false},
        {"http://127.0.0.1.example.org/maps/api/js", false},
        {"http://localhostile.org/maps/api/js", false},
        {"https:///maps/api/js", false},
        {"https://maps.example.org/js?key=other", false},
        {"https://maps.example.org/js'+alert(1)+'", false},
        {"file:///tmp/maps.js", false},
        {"", false},
    };
    for (const auto& c : cases) {
        te::map_service service{c.address, "k"};
        EXPECT_EQ(service.usable(), c.usable) << c.address;
    }
    EXPECT_FALSE((te::map_service{"https://maps.example.org/maps/api/js", ""}.usable())) << "no key";

    const te::map_service service{"https://maps.example.org/maps/api/js", "a b&c"};
    // No start position has been set, so the script ends with the library's address. The key is
    // percent-encoded, as in the place requests.
    EXPECT_EQ(te::map_library_script(service),
              "var map_library = 'https://maps.example.org/maps/api/js?key=a%20b%26c&v=3&callback=initMap"
              "&sensor=false&libraries=places';");
    te::map_service started = service;
    started.start_latitude = -33.5;
    started.start_longitude = 151.25;
    // The start position follows as a second statement, with six decimals and dots.
    EXPECT_TRUE(te::map_library_script(started).ends_with("libraries=places'; var default_start = [-33.500000, 151.250000];"))
        << "the user's place goes with the library";
}

}  // namespace places_test
