// tools/tsv-probe/write_command.cpp: `tsv-probe write [--overwrite-gps] FILE
// key=value...` writes metadata edits into FILE (MP4 and QuickTime files
// through the MP4 writer, others into their XMP or ".xmp" sidecar) and
// prints the properties read back, as `props` does.
//   Key=value   sets a property by its name (Title, Rating, Created, Tag...);
//   Key=        removes it;
//   Tag=a,b     adds tags, -Tag=b removes them;
//   Latitude=, Longitude=, City=, State=, Country= make the place.
// Dates are YYYY-MM-DD or YYYY-MM-DDThh:mm:ss (UTC); pairs "3/12".
#include "probe.h"

#include "foundation/date.h"
#include "foundation/file_path.h"
#include "foundation/text.h"
#include "metadata/metadata_edits.h"
#include "metadata/metadata_update.h"
#include "metadata/property_format.h"
#include "metadata/property_key.h"
#include "metadata/tag_list.h"
#include "metadata/xmp_writer.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace write_probe {

str::cached intern(const std::string& text)
{
    return str::string_pool::instance().intern(str::text_range(text.c_str()));
}

bool parse_date(const std::string& text, te::date_t& out)
{
    te::civil_time t;
    const int got = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                                &t.second);
    const auto date = got >= 3 ? te::date_t::from_civil(t) : std::nullopt;
    if (!date)
        return false;
    out = *date;
    return true;
}

bool parse_number(const std::string& text, double& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// A value that is not empty in `removed`: the key is to be removed.
bool mark_removed(prop::set& removed, const prop::key* key)
{
    switch (key->type) {
    case prop::value_type::text: removed.set_string(key, "-"); return true;
    case prop::value_type::pair: removed.set_pair(key, 1, 1); return true;
    case prop::value_type::date: removed.set_date(key, te::date_t::now()); return true;
    default: removed.set_int(key, 1); return true;
    }
}

// Puts one "key=value" into `edits`; false with a message for a bad one.
bool add_edit(prop::metadata_edits& edits, std::string name, const std::string& value)
{
    const bool remove_tags = !name.empty() && name[0] == '-';
    if (remove_tags)
        name.erase(0, 1);
    const prop::key* key = prop::keys_by_name(name.c_str());
    if (!key) {
        std::fprintf(stderr, "tsv-probe write: no property named %s\n", name.c_str());
        return false;
    }
    if (key == prop::tag) {
        te::add_tag_props(edits, remove_tags ? te::tag_list() : te::split_tags(value),
                          remove_tags ? te::split_tags(value) : te::tag_list());
        return true;
    }
    if (key == prop::latitude || key == prop::longitude)
        return parse_number(value, key == prop::latitude ? edits.latitude : edits.longitude);
    if (key == prop::city || key == prop::state || key == prop::country) {
        (key == prop::city ? edits.city : key == prop::state ? edits.state : edits.country) = intern(value);
        return true;
    }
    if (value.empty())
        return mark_removed(edits.removed, key);
    switch (key->type) {
    case prop::value_type::text:
        edits.values.set_string(key, value);
        return true;
    case prop::value_type::integer: {
        double number = 0;
        if (!parse_number(value, number) || !(number >= INT32_MIN && number <= INT32_MAX))
            return false;
        edits.values.set_int(key, static_cast<std::int32_t>(number));
        return true;
    }
    case prop::value_type::pair: {
        const auto [first, second] = prop::parse_pair(value.c_str());
        edits.values.set_pair(key, first, second);
        return true;
    }
    case prop::value_type::date: {
        te::date_t date;
        if (!parse_date(value, date))
            return false;
        edits.values.set_date(key, date);
        return true;
    }
    default:
        std::fprintf(stderr, "tsv-probe write: %s cannot be written\n", name.c_str());
        return false;
    }
}

int run(std::span<char*> args)
{
    prop::xmp_io::write_options options;
    if (!args.empty() && std::strcmp(args[0], "--overwrite-gps") == 0) {
        options.overwrite_gps = true;
        args = args.subspan(1);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tsv-probe write [--overwrite-gps] FILE key=value...\n");
        return 2;
    }
    prop::metadata_edits edits;
    for (const char* arg : args.subspan(1)) {
        const char* equals = std::strchr(arg, '=');
        if (!equals || !add_edit(edits, std::string(arg, equals), equals + 1)) {
            std::fprintf(stderr, "tsv-probe write: cannot use \"%s\"\n", arg);
            return 2;
        }
    }
    const std::string file = probe::absolute_path(args[0]);
    const te::file_path path(file);
    const auto result = prop::update_metadata(path, edits, options);
    if (!result.ok()) {
        std::fprintf(stderr, "tsv-probe write: %s\n", result.text().c_str());
        return 1;
    }
    if (!result->notice.empty())
        std::fprintf(stderr, "tsv-probe write: %s\n", result->notice.c_str());
    std::printf("%s\n", probe::describe_properties(file).c_str());
    return 0;
}

const probe::registration reg{"write", "[--overwrite-gps] FILE key=value...  write metadata, print it read back", &run};

}  // namespace write_probe
