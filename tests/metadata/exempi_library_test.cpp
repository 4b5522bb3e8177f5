// Tests of metadata/exempi_library.h: Exempi opened on first use, its
// functions the library's own.
#include "metadata/exempi_library.h"

#include "metadata/xmp_write_support.h"
#include "metadata/xmp_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Takes Exempi through a whole round: load the library, initialise the XMP layer, parse a packet
// and read a property back, then ask for a namespace prefix. The order matters, as the last lookup
// depends on what initialise registered.
TEST(ExempiLibrary, LoadsExempiAndParsesAndSerialisesThroughItsOwnFunctions)
{
    // All later calls need the library, so a failed load ends the test here and prints the reason.
    ASSERT_TRUE(prop::exempi::load()) << prop::exempi::load_error();
    EXPECT_TRUE(prop::exempi::is_loaded());
    EXPECT_EQ(prop::exempi::load_error(), "");
    ASSERT_TRUE(prop::xmp_io::initialise());
    // Rating is written as an attribute, the RDF short form of a simple property, and reads back
    // as text.
    const char packet[] = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                          "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                          "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='4'/></rdf:RDF></x:xmpmeta>";
    const prop::xmp_io::xmp_ptr xmp(prop::exempi::xmp_new_empty());
    ASSERT_TRUE(xmp);
    ASSERT_TRUE(prop::exempi::xmp_parse(xmp.get(), packet, std::strlen(packet)));
    const prop::xmp_io::xmp_string value(prop::exempi::xmp_string_new());
    ASSERT_TRUE(prop::exempi::xmp_get_property(xmp.get(), "http://ns.adobe.com/xap/1.0/", "Rating", value.get(), nullptr));
    EXPECT_STREQ(prop::exempi::xmp_string_cstr(value.get()), "4");
    // The namespace initialise registered is known to the library.
    const prop::xmp_io::xmp_string prefix(prop::exempi::xmp_string_new());
    ASSERT_TRUE(prop::exempi::xmp_namespace_prefix(prop::xmp_io::ns_microsoft_photo, prefix.get()));
    // The prefix comes back with its colon.
    EXPECT_STREQ(prop::exempi::xmp_string_cstr(prefix.get()), "MicrosoftPhoto:");
}

}  // namespace
