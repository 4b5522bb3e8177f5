// metadata/canon_lenses.cpp: the Canon lens map, built on first use.
#include "metadata/canon_lenses.h"

namespace prop::exif {

const std::map<int, const char*>& canon_lens_names()
{
    static const std::map<int, const char*> names = [] {
        std::map<int, const char*> m;
        for (std::size_t i = 0; i < canon_lens_pair_count; ++i)
            m.emplace(canon_lens_pairs[i].id, canon_lens_pairs[i].name);  // keeps the first
        return m;
    }();
    return names;
}

}  // namespace prop::exif
