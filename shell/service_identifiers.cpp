// shell/service_identifiers.cpp: the INI file through service_file.
#include "shell/service_identifiers.h"

#include "foundation/text_format.h"
#include "platform/user_folders.h"
#include "shell/service_file.h"

namespace te {

namespace {

std::string value_of(const service_file& file, const char* key)
{
    return file.text(key);
}

}  // namespace

std::string service_identifiers_path()
{
    return platform::config_home() + "/Tessavorin/services.conf";
}

service_identifiers read_service_identifiers(const std::string& path)
{
    const service_file file(path);
    service_identifiers ids;
    ids.google_photos_client_id = value_of(file, "google_photos_client_id");
    ids.google_photos_client_secret = value_of(file, "google_photos_client_secret");
    ids.places_key = value_of(file, "places_key");
    ids.places_host = value_of(file, "places_host");
    ids.maps_script = value_of(file, "maps_script");
    ids.maps_key = value_of(file, "maps_key");
    ids.onedrive_client_id = value_of(file, "onedrive_client_id");
    ids.onedrive_client_secret = value_of(file, "onedrive_client_secret");
    ids.facebook_app_id = value_of(file, "facebook_app_id");
    ids.facebook_app_secret = value_of(file, "facebook_app_secret");
    ids.smtp_host = value_of(file, "smtp_host");
    if (const std::string map_host = value_of(file, "map_host"); !map_host.empty())
        ids.map_host = map_host;
    ids.ca_file = value_of(file, "ca_file");
    return ids;
}

fetch_options service_fetch_options(const service_identifiers& ids, fetch_options limits)
{
    limits.ca_file = ids.ca_file;
    return limits;
}

std::string missing_identifier_message(const char* feature, const char* key, const std::string& path)
{
    return str::format("%s is not available: this installation gives no \"%s\" in %s.", feature, key,
                       path.c_str());
}

}  // namespace te
