// tests/metadata/exiftool_session_test.cpp: the tests' exiftool kept open
// (test_support::exiftool) prints, writes and answers as one exiftool run per
// call does, which is what the checks built on it read.
#include "support/exiftool.h"
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one exiftool process run for `args` alone gives.
test_support::program_output exiftool_alone(const std::vector<std::string>& args)
{
    // A new process for each call keeps no state from earlier ones, which makes it the yardstick
    // for the kept session.
    std::vector<std::string> argv{"exiftool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::run_program(argv);
}

// `text`'s lines in order: composite tags may be listed in another order.
std::vector<std::string> sorted_lines(const std::string& text)
{
    // Repeated lines are kept, so a tag listed twice on one side only still shows up as a
    // difference. A missing last line break does not, since getline drops the breaks.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(ExiftoolSession, ListingsHoldTheSameTagsAsARunOfTheirOwnAfterAModuleWasUsed)
{
    const test_support::temp_folder dir;
    const std::string photo = dir / "photo.jpg";
    fs::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/camera.jpg", photo);
    // The MWG request goes to the kept exiftool before the listings, so they are printed by a
    // process that has already used that module. Anything it left behind would show as extra or
    // changed lines.
    const std::vector<std::string> module{"-s3", "-MWG:Keywords", "-XMP-dc:Title", photo};
    EXPECT_EQ(test_support::exiftool(module).text, exiftool_alone(module).text);
    for (const std::vector<std::string>& listing :
         {std::vector<std::string>{"-a", "-G1", "-s", "-n", photo}, std::vector<std::string>{"-X", "-a", "-n", photo}}) {
        const auto kept = test_support::exiftool(listing);
        EXPECT_EQ(kept.status, 0);
        EXPECT_EQ(sorted_lines(kept.text), sorted_lines(exiftool_alone(listing).text)) << listing.front();
    }
}

TEST(ExiftoolSession, ReadsPrintTheSameTextAndStatusAsARunOfTheirOwn)
{
    const test_support::temp_folder dir;
    const std::string photo = dir / "photo.jpg";
    fs::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/camera.jpg", photo);
    const std::vector<std::vector<std::string>> reads{
        {"-s3", "-XMP-dc:Title", photo},
        {"-b", "-XMP", photo},                             // bytes, no closing line break
        {"-s3", "-Title", dir / "missing.jpg"},            // an error on standard error, status 1
        {"-validate", "-warning", "-a", "-s3", photo},
        {"-q", "-q", "-s3", "-Title", photo},
        {"-p", "$Title @ ${Title}\nnext line", photo},     // no line of the stream carries it as it is
        {"-s3", "-Title", "--", photo},                    // "--" would hide the end of the command
    };
    // Expected output is taken from a separate run instead of being written down, so the check
    // holds for whatever text the installed exiftool prints. The requests share one session, so
    // each also shows that the one before it, the failing read included, left the stream in step.
    for (const auto& args : reads) {
        const auto kept = test_support::exiftool(args);
        const auto alone = exiftool_alone(args);
        EXPECT_EQ(kept.status, alone.status) << args.front();
        EXPECT_EQ(kept.text, alone.text) << args.front();
    }
    // A fixed value guards against both sides agreeing on nothing, and it comes after the "--"
    // request to show that the session still answers.
    EXPECT_EQ(test_support::exiftool({"-s3", "-XMP-dc:Title", photo}).text, "Harbour\n");
}

TEST(ExiftoolSession, ValuesWithEdgeBlanksLineBreaksAndSignsAreWrittenAsGiven)
{
    const test_support::temp_folder dir;
    const std::vector<std::string> values{
        " leading and trailing blanks ", "two\nlines\r\nand a \\ backslash", "#hash, \"quotes\" and a tab\t",
        "$dollar @at", "", "=equals = sign",
    };
    for (const std::string& value : values) {
        const std::string kept = dir / "kept.jpg", alone = dir / "alone.jpg";
        fs::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/camera.jpg", kept, fs::copy_options::overwrite_existing);
        // The second copy is made from the first before either is written, so both writes start
        // from the same bytes, and each value starts from a fresh fixture.
        fs::copy_file(kept, alone, fs::copy_options::overwrite_existing);
        // The title gets a blank in front of the value and the description gets the value bare, so
        // one value is tried both ways. For "=equals = sign" the second argument holds "==", and
        // for the empty value it ends at the "=", which tells exiftool to delete the tag.
        const std::vector<std::string> write{"-overwrite_original", "-XMP-dc:Title= " + value, "-XMP-dc:Description=" + value};
        std::vector<std::string> write_kept = write, write_alone = write;
        write_kept.push_back(kept);
        write_alone.push_back(alone);
        const auto wrote = test_support::exiftool(write_kept);
        const auto wrote_alone = exiftool_alone(write_alone);
        EXPECT_EQ(wrote.status, wrote_alone.status) << value;
        EXPECT_EQ(wrote.text, wrote_alone.text) << value;
        // Both files are read back by separate runs, so a fault of the session's reading cannot
        // hide one of its writing. With -b the values come out raw, line breaks included.
        EXPECT_EQ(exiftool_alone({"-b", "-XMP-dc:Title", "-XMP-dc:Description", kept}).text,
                  exiftool_alone({"-b", "-XMP-dc:Title", "-XMP-dc:Description", alone}).text)
            << value;
    }
}

TEST(ExiftoolSession, AChangedTimeZoneOrFolderIsTheOneExiftoolReadsWith)
{
    const test_support::temp_folder dir;
    const std::string photo = dir / "photo.jpg";
    fs::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/camera.jpg", photo);
    test_support::scoped_env env;
    env.set("TZ", "UTC0");
    const std::vector<std::string> date{"-s3", "-FileModifyDate", photo};
    const std::string utc = test_support::exiftool(date).text;
    // In POSIX notation JST-9 lies nine hours ahead of UTC. The session has already answered under
    // UTC0, so it must take up the new zone between two requests; the inequality below shows that
    // the zone really changed the text.
    env.set("TZ", "JST-9");
    EXPECT_EQ(test_support::exiftool(date).text, exiftool_alone(date).text);
    EXPECT_NE(test_support::exiftool(date).text, utc);

    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    // The bare name resolves only if exiftool works in the folder the test has just entered. The
    // current folder belongs to the whole process, so it is put back before the result is checked.
    const auto relative = test_support::exiftool({"-s3", "-XMP-dc:Title", "photo.jpg"});
    fs::current_path(before);
    EXPECT_EQ(relative.text, "Harbour\n");
}

}  // namespace
