// catalogue/file_name_facts.h: what the name of a video file tells about
// it, for files that carry no such metadata: the show, season and episode
// of a series ("Show.Name.S01E02.720p.mkv"), the part of a set
// ("Doc.Part.2of5.avi") or the title and year of a film
// ("Film-Title.2019.1080p.mp4"). Patterns ignore case; the first one that
// matches wins. Pure functions; any thread.
#pragma once

#include "foundation/string_pool.h"
#include "metadata/property_set.h"

#include <string>

namespace te {

// Adds to `properties` the facts of `name` (a file name, with or without
// its folder) when its file type is video: Show, Season and Episode;
// else Show and Episode; else Title and Year. Other files, and names that
// match no pattern, add nothing.
void scan_info_from_title(prop::set& properties, const char* name);

// `text` with every '.' and '-' made a blank, trimmed and interned.
str::cached clean_title(std::string text);

}  // namespace te
