// shell/service_identifiers.cpp: the INI file through service_file.
#include "shell/service_identifiers.h"

#include "foundation/text_format.h"
#include "platform/user_folders.h"
#include "shell/service_file.h"

namespace te {

// Locates the INI file of service identifiers, copies its known keys into one plain struct and
// derives request options from it. Nothing is cached: each read goes through a new service_file,
// and no step here reports an empty value. A feature that finds its field empty can pass the same
// path to missing_identifier_message for the user's text.
std::string service_identifiers_path()
{
    return platform::config_home() + "/Tessavorin/services.conf";
}

service_identifiers read_service_identifiers(const std::string& path)
{
    const service_file file(path);
    service_identifiers ids;
    ids.google_photos_client_id = file.text("google_photos_client_id");
    ids.google_photos_client_secret = file.text("google_photos_client_secret");
    ids.places_key = file.text("places_key");
    ids.places_host = file.text("places_host");
    ids.maps_script = file.text("maps_script");
    ids.maps_key = file.text("maps_key");
    ids.onedrive_client_id = file.text("onedrive_client_id");
    ids.onedrive_client_secret = file.text("onedrive_client_secret");
    ids.facebook_app_id = file.text("facebook_app_id");
    ids.facebook_app_secret = file.text("facebook_app_secret");
    ids.smtp_host = file.text("smtp_host");
    // An empty map_host is skipped, since a plain assignment would wipe out the default host.
    if (const std::string map_host = file.text("map_host"); !map_host.empty())
        ids.map_host = map_host;
    ids.ca_file = file.text("ca_file");
    return ids;
}

fetch_options service_fetch_options(const service_identifiers& ids, fetch_options limits)
{
    // Replaces just ca_file, even with an empty one; the caller's other limits pass through.
    limits.ca_file = ids.ca_file;
    return limits;
}

std::string missing_identifier_message(const char* feature, const char* key, const std::string& path)
{
    return str::format("%s is not available: this installation gives no \"%s\" in %s.", feature, key,
                       path.c_str());
}

}  // namespace te
