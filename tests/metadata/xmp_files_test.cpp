// Tests of XMP read from files: sidecars and packets inside other files.
#include "metadata/xmp_files.h"

#include "foundation/date.h"
#include "foundation/file_path.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include "property_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_properties::civil;
using test_properties::tags_of;

te::file_path photo_fixture(const char* name)
{
    return te::file_path(std::string(TSV_FIXTURES_DIR) + "/photos/" + name);
}

TEST(XmpFiles, SidecarFile)
{
    prop::set set;
    prop::xmp_io::parse(photo_fixture("sidecar.xmp"), set);
    EXPECT_EQ(tags_of(set), (std::vector<std::string>{"raw", "sidecar"}));
    EXPECT_EQ(set.get_int(prop::rating, 0), 5);
    EXPECT_NEAR(set.get_real(prop::latitude, 180), 48.856667, 1e-4);
    EXPECT_NEAR(set.get_real(prop::longitude, 180), 2.352222, 1e-4);
    EXPECT_EQ(set.get_date(prop::created, te::date_t()), civil(2020, 3, 4, 5, 6, 7));

    prop::set missing;
    prop::xmp_io::parse(photo_fixture("no-such.xmp"), missing);
    EXPECT_TRUE(missing.empty());
}

TEST(XmpFiles, EmbeddedThroughTheToolkit)
{
    prop::set set;
    EXPECT_TRUE(prop::xmp_io::parse_embeded(photo_fixture("xmp.gif"), set));
    EXPECT_STREQ(set.get_text(prop::title, ""), "GIF title");
    EXPECT_STREQ(set.get_text(prop::country, ""), "Espa\xC3\xB1"
                                                  "a");
    prop::set none;
    EXPECT_FALSE(prop::xmp_io::parse_embeded(photo_fixture("plain.bmp"), none));
}

}  // namespace
