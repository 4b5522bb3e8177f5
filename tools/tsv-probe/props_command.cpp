// tools/tsv-probe/props_command.cpp: `tsv-probe props FILE...` prints, for
// each file, one JSON object on one line: the path, the detected format,
// width and height, and every property as key name -> display text.
#include "probe.h"

#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/file_source.h"
#include "metadata/photo_format.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace props_probe {

// The format the scan found (the picture format of a photo, the container of
// a video or audio file); else the picture format named by the first bytes.
std::string detected_format(const std::string& path, const prop::set& set)
{
    if (!set.is_null(prop::format))
        return set.text(prop::format, false);
    const te::file_source file(path);
    std::array<std::uint8_t, 2> head{};
    if (!file.is_open() || !file.read(0, head))
        return "none";
    return pix::format_name(pix::detect_format(head));
}

}  // namespace props_probe

std::string probe::describe_properties(const std::string& path)
{
    pix::codecs c;
    pix::image picture;
    prop::set set;
    // A relative name, a bare one too, reads as the program reads it: made
    // absolute against the current folder.
    (void)c.scan_metadata(te::file_path(probe::absolute_path(path.c_str())), picture, set);  // a file that cannot be read lists no properties
    const auto [width, height] = prop::picture_size(set);
    const std::string format = props_probe::detected_format(path, set);
    std::string line = "{\"path\":" + probe::json_quote(path) + ",\"format\":" + probe::json_quote(format)
        + ",\"width\":" + std::to_string(width)
        + ",\"height\":" + std::to_string(height) + ",\"properties\":";
    return line + probe::properties_json(set) + "}";
}

std::string probe::properties_json(const prop::set& set)
{
    std::string object = "{";
    const prop::key* previous = nullptr;
    for (const prop::key_val& e : set) {
        if (e.key == previous || set.is_null(e.key))
            continue;
        previous = e.key;
        object += (object.size() > 1 ? "," : "") + probe::json_quote(e.key->name) + ":" + probe::json_quote(set.text(e.key, false));
    }
    return object + "}";
}

namespace props_probe {

int run(std::span<char*> args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe props FILE...\n");
        return 2;
    }
    for (const char* path : args)
        std::printf("%s\n", probe::describe_properties(path).c_str());
    return 0;
}

const probe::registration reg{"props", "FILE...  properties of each file as one JSON line", &run};

}  // namespace props_probe
