// Tests of XMP read from files: sidecars and packets inside other files.
#include "metadata/xmp_files.h"

#include "foundation/date.h"
#include "foundation/file_path.h"
#include "metadata/file_source.h"
#include "metadata/image.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include "property_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_properties::civil;
using test_properties::tags_of;

// The path is to the shared fixture itself, not a copy, so tests using it must only read. Nothing
// checks that the file exists, which the missing sidecar case relies on.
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
    // The default of 180 is far from both expected values, so an absent coordinate fails the
    // check. The tolerance allows for rounding where degrees and minutes become a fraction: 48
    // degrees 51.4 minutes is 48.856667.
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
    EXPECT_TRUE(prop::xmp_io::parse_embedded(photo_fixture("xmp.gif"), set).ok());
    EXPECT_STREQ(set.get_text(prop::title, ""), "GIF title");
    // The literal is split because a hex escape takes in every hex digit after it: an "a" right
    // behind \xB1 would become part of the escape.
    EXPECT_STREQ(set.get_text(prop::country, ""), "Espa\xC3\xB1"
                                                  "a");
    prop::set none;
    // A file the toolkit has no handler for is an error with its own text, and the set stays
    // empty.
    const platform::result<void> missing = prop::xmp_io::parse_embedded(photo_fixture("plain.bmp"), none);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.text(), "XMP toolkit: no handler opens the file");
    EXPECT_TRUE(none.empty());
}

// The toolkit's reader fails even when it read the packet, so that the
// container's own properties are read as well.
TEST(XmpFiles, TheToolkitsReaderLeavesTheContainerToAnother)
{
    const te::file_path path = photo_fixture("xmp.gif");
    const te::file_source file(path.str());
    pix::image picture;
    prop::set set;
    // parse_embedded succeeds on this same GIF, but here the result is a failure although the set
    // is filled. A caller must therefore keep the properties already read when this reader fails.
    const platform::result<void> read = prop::xmp_io::read_embedded(te::reader_input{file, path}, picture, set);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.text(), "XMP toolkit: the packet is read, the container is left unread");
    EXPECT_STREQ(set.get_text(prop::title, ""), "GIF title");
}

}  // namespace
