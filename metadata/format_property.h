// metadata/format_property.h: the Format property taken from a file's name.
// Pure function, any thread.
#pragma once

namespace prop {
class set;
}
namespace te {
class file_path;
}

namespace prop {

// Stores the file's extension (without its dot, interned; the empty text
// when the name has none) as Format, replacing an earlier value.
void set_format_from_extension(const te::file_path& path, prop::set& set);

}  // namespace prop
