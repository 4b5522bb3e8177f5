// metadata/canon_lenses.h: names of the Canon lens type numbers that Canon
// cameras write into the CameraSettings of their maker notes. The pairs are
// program data (canon_lens_list.cpp, made by data/make-canon-lenses); the map
// is built once on first use (thread-safe) and only read afterwards.
#pragma once

#include <cstddef>
#include <map>

namespace prop::exif {

struct canon_lens_pair {
    int id;
    const char* name;
};

// The pairs in list order; a number may repeat, its first pair wins.
extern const canon_lens_pair canon_lens_pairs[];
extern const std::size_t canon_lens_pair_count;

// Lens type number -> lens name, one entry per number (the first pair).
const std::map<int, const char*>& canon_lens_names();

}  // namespace prop::exif
