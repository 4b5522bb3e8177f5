// shell/service_identifiers.h: the identifiers the program presents to web
// services (OAuth client ids and secrets, the places key). They are not
// built into the program: the installation supplies them in an INI file,
// read once at start. A missing one disables its feature, which then says
// why; the values are never logged or shown.
#pragma once

#include "web/web_connection.h"

#include <optional>
#include <string>

namespace te {

// The web map site used when the file names none.
inline constexpr char default_map_host[] = "maps.google.com";

// The identifiers, each empty when the file does not give it (the map
// site: its default).
struct service_identifiers {
    std::string google_photos_client_id;
    std::string google_photos_client_secret;
    std::string places_key;
    std::string places_host;  // the places web service; empty: offline table only
    // The maps script of the locate dialog's map ("https://host/maps/api/js")
    // and its browser key; either empty: no map.
    std::string maps_script;
    std::string maps_key;
    std::string onedrive_client_id;
    std::string onedrive_client_secret;
    std::string facebook_app_id;
    std::string facebook_app_secret;
    // The SMTP server of the "Google" mail account kind: "host" (port 465,
    // TLS from the first byte) or "host:port" (another port: STARTTLS).
    std::string smtp_host;
    // The web map site "Open in google maps" opens (a host name).
    std::string map_host = default_map_host;
    // Trusted roots of every HTTPS request (a PEM file) beside the
    // system's; empty: the system's alone.
    std::string ca_file;
};

// The file read at start: $XDG_CONFIG_HOME/Tessavorin/services.conf.
std::string service_identifiers_path();

// Reads the top-level keys "google_photos_client_id",
// "google_photos_client_secret", "places_key", "places_host", "maps_script",
// "maps_key", "onedrive_client_id", "onedrive_client_secret",
// "facebook_app_id", "facebook_app_secret", "smtp_host", "map_host" and
// "ca_file" of the INI file `path` (values trimmed); a missing file or key
// leaves that identifier empty (the map site at its default). Never fails.
service_identifiers read_service_identifiers(const std::string& path);

// The one way the program's HTTPS clients (places, cloud services, version
// check and updates, crash reports, sign-in) are set up: `limits` with the
// trusted roots the configuration `ids` names.
fetch_options service_fetch_options(const service_identifiers& ids, fetch_options limits = {});

// Why `feature` cannot be used when its identifier `key` is not configured
// in `path`, for the user: names the key and the file, never a value.
std::string missing_identifier_message(const char* feature, const char* key, const std::string& path);

}  // namespace te
