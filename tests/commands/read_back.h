// tests/commands/read_back.h: what the program reads back from a file a
// command wrote: a sidecar's XMP, or the file's own metadata.
#pragma once

#include "media/codecs.h"
#include "metadata/property_set.h"
#include "metadata/xmp_reader.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace commands_test {

inline prop::set read_back(const std::string& path)
{
    prop::set set;
    if (path.ends_with(".xmp")) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        prop::xmp_io::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), set);
    } else {
        pix::codecs codecs;
        pix::image picture;
        (void)codecs.scan_metadata(te::file_path(path), picture, set);
    }
    return set;
}

}  // namespace commands_test
