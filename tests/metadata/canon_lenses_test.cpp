// Tests of the Canon lens table: the quoted pairs and the first-wins rule.
#include "metadata/canon_lenses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up a handful of lens numbers in the map of names, then walks the raw pair list to check
// that its numbers stay within two ranges.
TEST(CanonLenses, QuotedNamesAndFirstPairWins)
{
    const auto& names = prop::exif::canon_lens_names();
    const std::pair<int, std::string> quoted[] = {
        {1, "Canon EF 50mm f/1.8"},
        {2, "Canon EF 28mm f/2.8"},
        {4, "Canon EF 35-105mm f/3.5-4.5"},
        {33, "Voigtlander or Carl Zeiss Lens"},
        {505, "Canon EF 35mm f/2 IS USM"},
        {4147, "Canon EF-M 11-22mm f/4-5.6 IS STM"},
    };
    for (const auto& [id, name] : quoted) {
        // A missing number ends the test here with its id, before at() would throw.
        ASSERT_TRUE(names.count(id)) << id;
        EXPECT_EQ(names.at(id), name);
    }
    // Number 0 must have no name, so a lens type of 0 cannot find one here.
    EXPECT_FALSE(names.count(0));
    EXPECT_LT(names.size(), prop::exif::canon_lens_pair_count);  // numbers repeat in the list
    for (std::size_t i = 0; i < prop::exif::canon_lens_pair_count; ++i) {
        const int id = prop::exif::canon_lens_pairs[i].id;
        EXPECT_TRUE((id >= 1 && id <= 505) || (id >= 4142 && id <= 4147)) << id;
    }
}

}  // namespace
