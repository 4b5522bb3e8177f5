// web/map_scripts.cpp: script texts with locale-free numbers.
#include "web/map_scripts.h"

#include "foundation/text_codecs.h"

#include <charconv>
#include <string_view>
#include <cstdio>

namespace te {
namespace {

// `value` with six decimals and '.', as "%f" prints it in the C locale.
std::string decimal(double value)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    // The buffer leaves 57 characters for sign and whole digits beside the point and six decimals.
    // A number too long for it, such as 1e300, is written as 180, the value that means no place.
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("180.000000");
}

std::string js_string(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and taken for control
        // characters; as unsigned values they pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<') {
            // A line break becomes \x0A, since a raw one would end the JavaScript string early,
            // and '<' becomes \x3C, so the text cannot spell a closing script tag.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The host part of `address` after `scheme` ("host", "host:port",
// "[::1]:port"), up to the path.
std::string_view authority_of(std::string_view address, std::string_view scheme)
{
    // The address must begin with `scheme`, which `usable` checks first. Without a slash the whole
    // rest is returned.
    const std::string_view rest = address.substr(scheme.size());
    return rest.substr(0, rest.find('/'));
}

bool loopback_authority(std::string_view authority)
{
    for (const std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
        if (authority.substr(0, host.size()) != host)
            continue;
        // A matching start is not enough: the host must end there or be followed by a port, so
        // "localhost.example.org" is refused.
        const std::string_view after = authority.substr(host.size());
        if (after.empty() || after[0] == ':')
            return true;
    }
    return false;
}

}  // namespace

bool map_service::usable() const
{
    if (key.empty() || script_address.empty())
        return false;
    // A '?' or '#' would clash with the query that `maps_library_address` appends; spaces, control
    // characters, quotes and backslashes are refused as well.
    for (const char c : script_address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '?' || c == '#' || c == '\'' || c == '"' || c == '\\')
            return false;
    const std::string_view address = script_address;
    if (address.starts_with("https://"))
        return !authority_of(address, "https://").empty();
    return address.starts_with("http://") && loopback_authority(authority_of(address, "http://"));
}

std::string maps_library_address(const map_service& service)
{
    return service.script_address + "?key=" + str::url_encode(service.key) +
           "&v=3&callback=initMap&sensor=false&libraries=places";
}

std::string map_library_script(const map_service& service)
{
    std::string script = "var map_library = " + js_string(maps_library_address(service)) + ";";
    const double latitude = service.start_latitude;
    const double longitude = service.start_longitude;
    // Longitude 180 itself is excluded, and the default latitude of 180 fails too, so an unset
    // start adds nothing. NaN fails every comparison and is left out as well.
    if (latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude < 180)
        script += " var default_start = [" + decimal(latitude) + ", " + decimal(longitude) + "];";
    return script;
}

std::string default_location_script(double latitude, double longitude)
{
    return "try { default_loc = new google.maps.LatLng(" + decimal(latitude) + ", " + decimal(longitude) +
           "); } catch(e) {}";
}

std::string place_marker_script(const std::string& place_id)
{
    return "try { set_place_marker(" + js_string(place_id) + "); } catch(e) {}";
}

std::string location_marker_script(double latitude, double longitude)
{
    return "try { set_location_marker(new google.maps.LatLng(" + decimal(latitude) + ", " + decimal(longitude) +
           ")); } catch(e) {}";
}

std::optional<std::string> map_position::show_place(const std::string& place_id)
{
    // The remembered id starts empty, so asking for an empty id first gives no script.
    if (place_id == m_place_id)
        return std::nullopt;
    m_place_id = place_id;
    return place_marker_script(place_id);
}

std::optional<std::string> map_position::show_location(double latitude, double longitude)
{
    // The comparison is exact, so the smallest change gives a new script. Both values start at
    // 180, so a first call with 180, 180 gives none.
    if (latitude == m_latitude && longitude == m_longitude)
        return std::nullopt;
    m_latitude = latitude;
    m_longitude = longitude;
    return location_marker_script(latitude, longitude);
}

}  // namespace te
