// metadata/format_property.cpp: Format from a file name's extension.
#include "metadata/format_property.h"

#include "foundation/file_path.h"
#include "foundation/string_pool.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <string_view>

namespace prop {

// Stores what follows the dot that te::find_extension finds in the path's name.
void set_format_from_extension(const te::file_path& path, prop::set& set)
{
    const std::string_view name = path.name().c_str();
    const std::size_t dot = te::find_extension(name);
    // npos must be tested first: npos + 1 wraps to 0, and substr(0) would store the whole name.
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    set.set_text(prop::format, str::string_pool::instance().intern(str::text_range(extension)));
}

}  // namespace prop
