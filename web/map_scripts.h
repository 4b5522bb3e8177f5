// web/map_scripts.h: the scripts the program runs in its map page, and the
// memory of what the map shows so that showing it again runs nothing.
// Every script is wrapped in a JavaScript try block with an empty catch, so
// a page that is not ready ignores it. Numbers are written with '.' as
// the decimal point whatever the locale; a place id is written as a
// JavaScript string (quotes, backslashes and control characters escaped).
// The maps library the page loads comes from the address and key the
// service configuration gives. Pure values, one thread (the user-interface
// thread).
#pragma once

#include <optional>
#include <string>

namespace te {

// Where the map page loads the maps library from.
struct map_service {
    std::string script_address;  // "https://maps.example.org/maps/api/js"; empty: no map
    std::string key;             // the browser-maps key; empty: no map
    // The user's approximate place, where the map starts; a latitude
    // outside -90..90 or a longitude outside -180..180 (180, 180): the
    // page's own starting point.
    double start_latitude = 180;
    double start_longitude = 180;

    // Both set, and the address is https (plain http only to this
    // computer's loopback address) with no query or fragment of its own:
    // the page runs what that address sends.
    bool usable() const;
};

// The library's address: the script address, then
// "?key=KEY&v=3&callback=initMap&sensor=false&libraries=places" with the
// key percent-encoded.
std::string maps_library_address(const map_service& service);
// "var map_library = 'ADDRESS';", run in the page before its own scripts;
// the page's loader takes the library from there. With a start place,
// " var default_start = [LAT, LNG];" follows: the page makes its map there.
std::string map_library_script(const map_service& service);

// "try { default_loc = new google.maps.LatLng(LAT, LNG); } catch(e) {}".
std::string default_location_script(double latitude, double longitude);
// "try { set_place_marker('ID'); } catch(e) {}".
std::string place_marker_script(const std::string& place_id);
// "try { set_location_marker(new google.maps.LatLng(LAT, LNG)); } catch(e) {}".
std::string location_marker_script(double latitude, double longitude);

// What the map shows now; each call gives the script that moves it, or
// none when it shows that already.
class map_position {
public:
    [[nodiscard]] std::optional<std::string> show_place(const std::string& place_id);
    [[nodiscard]] std::optional<std::string> show_location(double latitude, double longitude);

private:
    std::string m_place_id;
    double m_latitude = 180;
    double m_longitude = 180;
};

}  // namespace te
