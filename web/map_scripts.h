// web/map_scripts.h: the scripts the program runs in its map page, and the
// memory of what the map shows so that showing it again runs nothing.
// Every script is wrapped in a JavaScript try block with an empty catch, so
// a page that is not ready ignores it. Numbers are written with '.' as
// the decimal point whatever the locale; a place id is written as a
// JavaScript string (quotes, backslashes and control characters escaped).
// Pure values, one thread (the user-interface thread).
#pragma once

#include <optional>
#include <string>

namespace te {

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
    std::optional<std::string> show_place(const std::string& place_id);
    std::optional<std::string> show_location(double latitude, double longitude);

private:
    std::string m_place_id;
    double m_latitude = 180;
    double m_longitude = 180;
};

}  // namespace te
