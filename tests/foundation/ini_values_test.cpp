// Tests of the reader of the service configuration's INI text: which lines
// give top-level values and how keys and values are cut out of them.
#include "foundation/ini_values.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Reads one text that mixes comments, blanks, sections and odd lines, and compares the whole map,
// so an unwanted key fails as surely as a missing one. The first '=' ends the key, which is why
// maps_script keeps "x=1=2". Lines under [Elsewhere] stay out, [general] counts as the top level
// again, and "[Other" hides its lines even without the closing bracket. A second test covers texts
// that give no values.
TEST(TopLevelIniValues, ReadsKeyValueLinesOutsideSections)
{
    const std::map<std::string, std::string> values = te::top_level_ini_values(
        "# supplied with the installation\n"
        "; another comment = not a value\n"
        "product_site = https://updates.example.org \n"
        "places_key=plk\r\n"
        "\tca_file\t=\t/etc/roots.pem\n"
        "no equals sign\n"
        " = an empty key\n"
        "maps_script = https://maps.example.org/js?libraries=places,geometry&x=1=2\n"
        "[Elsewhere]\n"
        "places_key = hidden\n"
        "[general]\n"
        "quoted = \"  a \\\"b\\\" \\\\ c  \"\n"
        "twice = first\n"
        "twice = last\n"
        "empty =\n"
        "[Other\n"
        "unclosed = hidden too\n");
    const std::map<std::string, std::string> expected = {
        {"product_site", "https://updates.example.org"},
        {"places_key", "plk"},
        {"ca_file", "/etc/roots.pem"},
        {"maps_script", "https://maps.example.org/js?libraries=places,geometry&x=1=2"},
        {"quoted", "  a \"b\" \\ c  "},
        {"twice", "last"},
        {"empty", ""},
    };
    EXPECT_EQ(values, expected);
}

TEST(TopLevelIniValues, ToleratesTextWithoutValues)
{
    // The last text does hold an '=', but its key is empty, and a line without a key gives no
    // entry.
    for (const char* text : {"", "\n\n", "[General]", "key", "\r\n=\r\n"})
        EXPECT_TRUE(te::top_level_ini_values(text).empty()) << text;
    EXPECT_EQ(te::top_level_ini_values("last = no line end").at("last"), "no line end");
    EXPECT_EQ(te::top_level_ini_values("q = \"").at("q"), "\"") << "a lone quote is the value";
}

}  // namespace
