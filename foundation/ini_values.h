// foundation/ini_values.h: the top-level values of an INI text, as in the
// service configuration ("key = value" lines). Pure functions, any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace te {

// The values of `text` outside any section (or in "[General]", whatever its
// case, which is the same place), by key. Lines end at '\n' (a '\r' before
// it is dropped); blank lines and lines beginning with ';' or '#' are
// skipped, as are lines without '=' and those in other sections. The key is
// the text before the first '=', the value the text after it, both without
// the white space around them (blanks, tabs, '\r' and the like); a value
// wrapped in double quotes loses them, and \" and \\ inside them stand
// for " and \. A key given twice keeps its last value; an empty key is
// skipped.
std::map<std::string, std::string> top_level_ini_values(std::string_view text);

}  // namespace te
