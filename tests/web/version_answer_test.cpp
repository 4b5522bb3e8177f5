// tests/web/version_answer_test.cpp: the version service's request path,
// its answer, the position in it, the distribution release and the
// comparison of versions.
#include "web/version_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace version_answer_test {

TEST(VersionRequest, SendsHexNumbersAndEncodedValues)
{
    te::version_report_fields fields;
    fields.version = "121.17";
    fields.first = true;
    // The cast to 64 bits comes before the shift, because shifting a plain 32-bit int by 32 is
    // undefined. In hex the value is a 1 and eight zeros, and 26 below becomes 1a.
    fields.features = std::uint64_t{1} << 32;
    fields.instantiations = 26;
    fields.os = "12.0";
    EXPECT_EQ(te::version_request_path(fields), "/ver?v=121.17&f=1&ft=100000000&i=1a&os=12.0");
    fields.first = false;
    fields.features = 0;
    // The space, "&" and "=" must arrive escaped; a raw "&" would end the os value and start a
    // separate x parameter.
    fields.os = "24.4 &x=1";
    EXPECT_EQ(te::version_request_path(fields), "/ver?v=121.17&f=0&ft=0&i=1a&os=24.4%20%26x%3D1");
}

TEST(VersionCompare, MajorThenMinorAsNumbers)
{
    // Each candidate is compared with 121.17. 121.9 is older because 9 < 17 as numbers, though "9"
    // sorts after "1" as text. A missing minor is accepted, a leading space is skipped, and empty,
    // non-numeric, negative or oversized input is never newer.
    const struct {
        const char* candidate;
        bool newer;
    } cases[] = {
        {"122.0", true}, {"121.18", true}, {"121.17", false}, {"121.9", false}, {"120.30", false},
        {"122", true},   {"", false},      {"abc", false},    {"-1.5", false}, {"99999999999.1", false},
        {" 122.1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(te::is_newer_version(c.candidate, "121.17"), c.newer) << c.candidate;
}

TEST(VersionAnswer, ReadsItsMembersAndKeepsThePlaceWithoutTwoFiniteNumbers)
{
    const te::latlon old{48.85, 2.35};
    // Expected values of 48.85 and 2.35 mean the old position was kept. It is kept whole:
    // "10,-1e400" has a usable latitude, but its longitude overflows a double, so neither number
    // is taken.
    const struct {
        const char* latlon;
        double latitude, longitude;
    } places[] = {
        {"51.5,-0.1", 51.5, -0.1}, {"51.5 -0.1", 51.5, -0.1}, {"51.5; -0.1", 51.5, -0.1},
        {"51.5", 48.85, 2.35},     {"", 48.85, 2.35},         {"1 2 3", 48.85, 2.35},
        {"1e999 0", 48.85, 2.35},  {"10,-1e400", 48.85, 2.35},
    };
    for (const auto& p : places) {
        const te::latlon got = te::parse_latlon(p.latlon, old);
        EXPECT_DOUBLE_EQ(got.latitude, p.latitude) << p.latlon;
        EXPECT_DOUBLE_EQ(got.longitude, p.longitude) << p.latlon;
    }

    const te::version_reply reply = te::read_version_reply(
        R"({"current_version":"122.0","test_version":"122.3","city":"London","country":"United Kingdom",)"
        R"("latlon":"51.5,-0.1"})",
        old);
    EXPECT_EQ(reply.current_version, "122.0");
    EXPECT_EQ(reply.test_version, "122.3");
    EXPECT_EQ(reply.city, "London");
    EXPECT_EQ(reply.country, "United Kingdom");
    EXPECT_DOUBLE_EQ(reply.position.latitude, 51.5);

    // The last entry is valid JSON, but its version is a number where a string is expected, so it
    // reads as empty, not as "122".
    for (const char* broken : {"", "<html>502</html>", "[1,2]", R"({"current_version":122})"}) {
        const te::version_reply empty = te::read_version_reply(broken, old);
        EXPECT_EQ(empty.current_version, "") << broken;
        EXPECT_EQ(empty.city, "") << broken;
        EXPECT_DOUBLE_EQ(empty.position.latitude, 48.85) << broken;
    }
}

TEST(VersionRequest, TheReleaseComesFromVersionId)
{
    EXPECT_EQ(te::os_release_version("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"), "12.0");
    // The minor is read as a number, so 04 loses its zero; a lone "12" above gains ".0".
    EXPECT_EQ(te::os_release_version("VERSION_ID=24.04\nID=ubuntu\n"), "24.4");
    EXPECT_EQ(te::os_release_version("ID=arch\n"), "0.0");
    EXPECT_EQ(te::os_release_version("VERSION_ID=\"rolling\"\n"), "0.0");
}

}  // namespace version_answer_test
