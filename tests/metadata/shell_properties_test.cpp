// Thumbnails from the freedesktop thumbnail cache, and the PNG text chunks
// that name what a cached thumbnail shows.
#include "metadata/shell_properties.h"

#include "metadata/image.h"
#include "metadata/png_text.h"
#include "metadata/property_set.h"
#include "support/png_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using test_support::png_bytes;
using test_support::png_text;

// Covers two linked steps: reading text chunks from PNG bytes, and using them to decide whether a
// cached thumbnail belongs to a file. The chunk tests feed hand-built byte strings to the reader
// and compare keyword and text pairs in order. The thumbnail tests point the cache location at a
// temporary folder, plant entries with chosen URI and time texts, then ask for the thumbnail of a
// real file with a set write time. The last test checks that the property store reports no data.
std::span<const std::uint8_t> span_of(const std::string& bytes)
{
    // A view without a copy, so the string must outlive the span.
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

struct text_case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> expected;
};

std::vector<text_case> text_cases()
{
    // The explicit length of 17 is needed because the literal holds NUL bytes: keyword and NUL
    // make 6, the two compression bytes 8, "en" and NUL 11, "Titel" and NUL 17. The text itself
    // follows.
    const std::string itxt = std::string("Title\0\0\0en\0Titel\0", 17) + "caf\xC3\xA9";
    // Same layout, but the byte after the keyword's NUL is 1, which marks the text as compressed.
    const std::string compressed = std::string("Title\0\1\0en\0Titel\0", 17) + "x\x9C";
    std::string cut = png_bytes(1, 1, {{"tEXt", png_text("First", "kept")}});
    // IEND carries no data, so it is 12 bytes: length, type and checksum of 4 each.
    cut.resize(cut.size() - 12);            // drop IEND
    test_support::append_u32be(cut, 1000);  // a chunk longer than what follows
    // After the type, 6 bytes follow where 1000 were announced. The walk must stop there and still
    // return the chunk read before.
    cut += "tEXtSecond";
    // PNG keywords have 1 to 79 bytes, so the empty one and the one of 80 are passed over, as is a
    // chunk with no separator. An empty text is valid and stays. A zTXt chunk is always compressed
    // and is skipped whatever it holds.
    return {
        {"TextChunksInOrder", png_bytes(2, 2, {{"tEXt", png_text("Thumb::URI", "file:///a.jpg")},
                                               {"tEXt", png_text("Thumb::MTime", "1600000000")}}),
         {{"Thumb::URI", "file:///a.jpg"}, {"Thumb::MTime", "1600000000"}}},
        {"UncompressedInternationalText", png_bytes(1, 1, {{"iTXt", itxt}}), {{"Title", "caf\xC3\xA9"}}},
        {"CompressedTextPassedOver", png_bytes(1, 1, {{"iTXt", compressed}, {"zTXt", png_text("A", "\x78")}}), {}},
        {"MalformedTextPassedOver", png_bytes(1, 1, {{"tEXt", "no separator"}, {"tEXt", png_text("", "empty key")},
                                                    {"tEXt", png_text(std::string(80, 'k'), "key too long")},
                                                    {"tEXt", png_text("Good", "")}}),
         {{"Good", ""}}},
        {"ChunkRunningPastTheEndStopsTheWalk", cut, {{"First", "kept"}}},
        {"NotAPng", "GIF89a" + std::string(40, '\0'), {}},
        {"EmptyInput", "", {}},
    };
}

class PngText : public testing::TestWithParam<text_case> {};

TEST_P(PngText, ReadsEveryWellFormedTextChunk)
{
    std::vector<std::pair<std::string, std::string>> got;
    for (const te::png_text_entry& entry : te::read_png_text(span_of(GetParam().bytes)))
        got.emplace_back(entry.keyword, entry.text);
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Chunks, PngText, testing::ValuesIn(text_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ShellThumbnail : public testing::Test {
protected:
    // Set before each test body runs, so lookups go to the temporary cache instead of the user's
    // own.
    ShellThumbnail() { env.set("XDG_CACHE_HOME", cache.path().c_str()); }

    // A photo whose last write lies at `mtime` (seconds since 1970).
    std::string photo(const std::string& name, std::time_t mtime)
    {
        const std::string path = files.write(name, "not read: the cache answers");
        // Access time and modification time, in that order, both on a whole second, because the
        // cached time text has no fraction.
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a
        // function that returns a string.
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }

    // Puts a `side`-pixel thumbnail naming `uri` at `mtime` into the cache
    // folder `size` for the file `path`.
    void cache_thumbnail(const std::string& size, const std::string& path, const std::string& uri,
                         const std::string& mtime, std::uint32_t side)
    {
        // The entry's name comes from the file's true URI, not from the uri argument. A test can
        // thus plant an entry that is found under the right name but claims another file.
        const std::string entry =
            prop::shell_properties::cache_entry(cache / ("thumbnails/" + size), prop::shell_properties::file_uri(path));
        // Cuts off the cache folder and the slash after it, as write takes a name relative to its
        // folder.
        cache.write(entry.substr(cache.path().size() + 1),
                    png_bytes(side, side, {{"tEXt", png_text("Thumb::URI", uri)},
                                           {"tEXt", png_text("Thumb::MTime", mtime)}}));
    }

    test_support::temp_folder cache;
    test_support::temp_folder files;
    // Declared last, so it is destroyed first, while both folders still exist.
    test_support::scoped_env env;
};

TEST_F(ShellThumbnail, NamesFilesAsFileManagersDo)
{
    EXPECT_EQ(prop::shell_properties::file_uri("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    // The name is the MD5 of the URI in hex. One byte escaped differently gives another name, so
    // the URI must match what other programs write.
    EXPECT_EQ(prop::shell_properties::cache_entry("/c", "file:///home/jens/photos/me.png"),
              "/c/c6ee772d9e49320e97ec29a7eb5b1697.png");
    // Escapes go byte by byte with upper-case digits: the accented letter is two bytes in UTF-8
    // and becomes %C3%A9. Slashes stay as they are.
    EXPECT_EQ(prop::shell_properties::file_uri("/a b/caf\xC3\xA9 #1%;[x]?.jpg"),
              "file:///a%20b/caf%C3%A9%20%231%25%3B%5Bx%5D%3F.jpg");
    EXPECT_EQ(prop::shell_properties::file_uri("/keep/!$&'()*+,-.:=@_~"), "file:///keep/!$&'()*+,-.:=@_~");
}

TEST_F(ShellThumbnail, TakesACachedThumbnailOnlyForTheFileAsItIsNow)
{
    const std::string path = photo("a b.jpg", 1'600'000'000);
    const std::string uri = prop::shell_properties::file_uri(path);
    pix::image picture;
    EXPECT_EQ(prop::shell_properties::thumbnail(path, picture), prop::shell_properties::no_data) << "nothing cached";

    // One second short of the file's write time, which is already enough to reject it.
    cache_thumbnail("normal", path, uri, "1599999999", 128);  // of an older version
    EXPECT_EQ(prop::shell_properties::thumbnail(path, picture), prop::shell_properties::no_data);
    EXPECT_FALSE(picture.is_complete()) << "a stale thumbnail is not used";

    // The sides differ, 200 here and 128 for normal, so the picture's width tells which entry was
    // used. The stale normal entry must not end the search.
    cache_thumbnail("large", path, uri, "1600000000", 200);
    ASSERT_EQ(prop::shell_properties::thumbnail(path, picture), prop::shell_properties::done);
    EXPECT_EQ(picture.width(), 200u) << "the valid large one, after the stale normal one";
    EXPECT_EQ(picture.format(), pix::format_png);

    // Replaces the stale entry. Both sizes are now valid, and the picture left from the last call
    // must be overwritten.
    cache_thumbnail("normal", path, uri, "1600000000", 128);
    ASSERT_EQ(prop::shell_properties::thumbnail(path, picture), prop::shell_properties::done);
    EXPECT_EQ(picture.width(), 128u) << "normal size comes first";
}

TEST_F(ShellThumbnail, RefusesEntriesOfOtherFilesAndMissingFiles)
{
    const std::string path = photo("p.jpg", 1'600'000'000);
    pix::image picture;
    // Time and entry name are right, so the URI text alone causes the refusal.
    cache_thumbnail("normal", path, "file:///elsewhere/p.jpg", "1600000000", 64);
    EXPECT_EQ(prop::shell_properties::thumbnail(path, picture), prop::shell_properties::no_data) << "names another file";
    // The URI is right now, but the time has letters after its digits; the number must fill the
    // whole text.
    cache_thumbnail("normal", path, prop::shell_properties::file_uri(path), "1600000000junk", 64);
    EXPECT_EQ(prop::shell_properties::thumbnail(path, picture), prop::shell_properties::no_data) << "not a number";

    const std::string gone = files / "gone.jpg";
    // The entry names the missing file correctly and gives time 0, so a failed look at the file
    // that was read as time 0 would wrongly match.
    cache_thumbnail("normal", gone, prop::shell_properties::file_uri(gone), "0", 64);
    EXPECT_EQ(prop::shell_properties::thumbnail(gone, picture), prop::shell_properties::no_data);
    EXPECT_FALSE(picture.is_complete());
}

TEST(ShellProperties, HasNoPropertyStoreHere)
{
    prop::set properties;
    pix::image picture;
    EXPECT_EQ(prop::shell_properties::read("/any/file.mp3", properties, picture), prop::shell_properties::no_data);
    EXPECT_TRUE(properties.empty());
}

}  // namespace
