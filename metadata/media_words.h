// metadata/media_words.h: words for media kinds and the genre suggestions.
//
// The genre lists are constant for the process; any thread may read them.
#pragma once

#include <string>
#include <vector>

namespace prop {

// "videos"/"video" for kind 2, "audio" for 3, "media" for 101, "playable"
// for 102, else "photos"/"photo".
const char* media_type_name(int kind, bool plural);

// The genre words offered for the Genre field: photo genres for kind 1,
// music genres for kind 3, all three lists merged (sorted byte-wise,
// without duplicates) for kind 103, video genres for every other kind.
const std::vector<std::string>& suggestion_list(int kind);

}  // namespace prop
