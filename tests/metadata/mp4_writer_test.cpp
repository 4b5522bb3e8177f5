// Tests of the MP4 writer: edits read back by the program's readers and by
// exiftool, free space reused without moving a byte of media, growth that
// moves every chunk offset (checked by decoding), refusals and write-path
// faults that leave the file byte for byte. ffmpeg decodes every file the
// writer produced without a complaint.
#include "metadata/mp4_writer.h"

#include "foundation/file_path.h"
#include "metadata/byte_order.h"
#include "metadata/metadata_edits.h"
#include "metadata/mp4_atoms.h"
#include "metadata/property_key.h"
#include "media_bytes.h"
#include "property_checks.h"
#include "writer_checks.h"

#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using media_bytes::be32;
using media_bytes::box;
using media_bytes::bytes;
using media_bytes::of;
using media_bytes::operator+;
using prop::mp4::box_type;
using test_support::folder_snapshot;
using test_support::read_file;
using test_support::temp_folder;
using writer_checks::copy_fixture;
using writer_checks::exif_value;
using writer_checks::exiftool_xml;
using writer_checks::ffmpeg_errors;
using writer_checks::read_back;

const prop::xmp_io::write_options options{};

// Uses the default options and the default file system. The fault tests at the end call update
// themselves because they have to pass a file system of their own.
platform::result<prop::xmp_io::write_notice> write(const std::string& path, const prop::metadata_edits& edits)
{
    return prop::mp4::update(te::file_path(path), edits, options);
}

// A file that does not parse is recorded as a failure and gives an empty tree, so the caller's
// lookups find nothing instead of touching a result that holds no value. The nodes carry offsets,
// and callers use these to read the bytes out of their own copy of the content.
prop::mp4::atom_tree tree_of(const std::string& content)
{
    const te::memory_source source(
        std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    auto tree = prop::mp4::load_tree(source);
    EXPECT_TRUE(tree) << tree.text();
    return tree ? *tree : prop::mp4::atom_tree{};
}

// Opened as binary so that no platform turns a 0x0A byte into two and shifts the offsets behind
// it.
void save(const std::string& path, const bytes& content)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                static_cast<std::streamsize>(content.size()));
}

// High word first, since the format is big endian throughout.
bytes be64(std::uint64_t v)
{
    return be32(static_cast<std::uint32_t>(v >> 32)) + be32(static_cast<std::uint32_t>(v));
}

// Major brand, minor version, then two compatible brands: 8 + 16 = 24 bytes. The brand given
// appears both as the major and as a compatible one, so a test of the major alone has to build its
// own box.
bytes ftyp(const char* brand = "isom")
{
    return box("ftyp", of(brand) + be32(0x200) + of(brand) + of("avc1"));
}

// ftyp, then a movie whose one chunk-offset table (`table` "stco" or
// "co64") points at four places in the media data behind it, plus `extra`
// inside the movie box and `between` the movie and the media; the first
// entry is `first_entry` when not 0.
bytes movie_with_table(const char* table, const bytes& extra = {}, std::uint64_t first_entry = 0,
                       const bytes& between = {})
{
    const bool wide = std::string(table) == "co64";
    // Version and flags, the count 4, then entries 16 bytes apart, which divide the 64 bytes of
    // media into four equal chunks.
    const auto entries = [&](std::uint64_t base) {
        bytes out = be32(0) + be32(4);
        for (std::uint64_t i = 0; i < 4; ++i) {
            const std::uint64_t value = i == 0 && first_entry != 0 ? first_entry : base + 16 * i;
            out = out + (wide ? be64(value) : be32(static_cast<std::uint32_t>(value)));
        }
        return out;
    };
    // A function of the base because the table lies inside the movie whose size decides where the
    // media starts; it is called once to measure and once with the real base.
    const auto moov = [&](std::uint64_t base) {
        return box("moov", box("trak", box("mdia", box("minf", box("stbl", box(table, entries(base)))))) + extra);
    };
    // Entries have a fixed width, so the movie is equally long whatever the base, and moov(0) can
    // be measured. The last 8 are the header of "mdat". For a plain "stco" movie this gives 24 +
    // 72 + 8 = 104, and the entries are 104, 120, 136 and 152.
    const std::uint64_t media = ftyp().size() + moov(0).size() + between.size() + 8;
    return ftyp() + moov(media) + between + box("mdat", bytes(64, 0x5A));
}

// An XMP "uuid" box holding a small packet with a title.
bytes xmp_box(const std::string& title)
{
    // The 16 id bytes must come first in the box, since they tell an XMP box from other "uuid"
    // boxes. The argument becomes the dc:format attribute of the packet.
    const bytes id = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8, 0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
    return box("uuid", id + of("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                               "xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='" + title +
                               "'/></rdf:RDF></x:xmpmeta>"));
}

// The offset entries of the first stco or co64 table of `content`.
std::vector<std::uint64_t> table_entries(const std::string& content)
{
    const auto tree = tree_of(content);
    std::vector<std::uint64_t> out;
    // The movies built here hold one kind of table, so one of the two rounds adds nothing.
    for (const char* type : {"stco", "co64"}) {
        const auto found = tree.root.find_all(box_type(type == std::string("stco") ? "stco" : "co64"));
        if (found.empty())
            continue;
        // Twelve bytes in lies the entry count, behind 8 of box header and 4 of version and flags.
        // The entries start 4 bytes after it, 8 bytes wide for "co64" and 4 for "stco".
        const auto* p = reinterpret_cast<const std::uint8_t*>(content.data()) + found[0]->offset + 12;
        const std::uint32_t count = te::load_be32(p);
        for (std::uint32_t i = 0; i < count; ++i)
            out.push_back(type == std::string("co64") ? te::load_be64(p + 4 + 8 * i) : te::load_be32(p + 4 + 4 * i));
    }
    return out;
}

std::uint64_t media_offset(const std::string& content)
{
    const auto tree = tree_of(content);
    const auto* mdat = tree.root.find({box_type("mdat")});
    // Gives the first byte of media, not the start of the box, because that is what chunk offsets
    // point at; 0 stands for no media box.
    return mdat ? mdat->offset + mdat->header : 0;
}

// One edit for each kind of value: text, integer, pair and a list. Setting the tag key twice adds
// a second tag and does not replace the first.
prop::metadata_edits tag_edits()
{
    prop::metadata_edits edits;
    edits.values.set_string(prop::title, "A new title");
    edits.values.set_int(prop::rating, 4);
    edits.values.set_pair(prop::track, 3, 12);
    edits.values.set_int(prop::year, 2020);
    edits.values.set_string(prop::tag, "holiday");
    edits.values.set_string(prop::tag, "new york");
    return edits;
}

TEST(Mp4Writer, WritesItemsAndXmpThatBothReadersFind)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "video.mp4");
    // The result is kept in a variable so that the reason for a refusal can be printed with the
    // failed check.
    const auto result = write(path, tag_edits());
    ASSERT_TRUE(result.ok()) << result.text();
    EXPECT_EQ(ffmpeg_errors(path), "");

    const prop::set set = read_back(path);
    EXPECT_STREQ(set.get_text(prop::title, ""), "A new title");
    EXPECT_EQ(set.get_int(prop::rating, 0), 4);
    EXPECT_EQ(set.get_pair(prop::track, {0, 0}), (std::pair<int, int>{3, 12}));
    EXPECT_EQ(set.get_int(prop::year, 0), 2020);
    EXPECT_EQ(test_properties::tags_of(set), (std::vector<std::string>{"holiday", "new york"}));
    EXPECT_STREQ(set.get_text(prop::comment, ""), "kept comment") << "items not edited stay";

    // A second reader looks at the same file because one value is stored twice: four stars are 80
    // percent in the item and plain 4 in the XMP packet, and both have to agree.
    const std::string xml = exiftool_xml(path);
    EXPECT_EQ(exif_value(xml, "ItemList:Title"), "A new title");
    EXPECT_EQ(exif_value(xml, "ItemList:RatingPercent"), "80");
    EXPECT_EQ(exif_value(xml, "XMP-dc:Title"), "A new title");
    EXPECT_EQ(exif_value(xml, "XMP-xmp:Rating"), "4");
    EXPECT_EQ(tree_of(read_file(path)).root.children.back().type, box_type("uuid")) << "XMP box appended";

    prop::metadata_edits removal;
    // In the removal set the key alone counts; the 1 is no rating. Once removed, the item stays
    // with 0 percent, which the scanner takes as no rating, while the XMP property goes away.
    removal.removed.set_int(prop::rating, 1);
    ASSERT_TRUE(write(path, removal).ok());
    EXPECT_EQ(ffmpeg_errors(path), "");
    const std::string after = exiftool_xml(path);
    EXPECT_EQ(exif_value(after, "ItemList:RatingPercent"), "0");
    EXPECT_EQ(exif_value(after, "XMP-xmp:Rating"), "(none)");
}

// A removed text left its item with an empty text, which FFmpeg showed as
// an empty title or artist ("title="); a title of 3 KB, longer than the
// XMP box's room, had the toolkit print "Can't fit into specified packet
// size" though the write went well. Removed, a title, an artist and a
// year leave no item; the long title is written without a word on the
// error stream; a text not edited stays.
TEST(Mp4Writer, ARemovedTextLeavesNoItemAndALongTitleNoComplaint)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "video.mp4");
    prop::metadata_edits set = writer_checks::setting(prop::artist, "Someone");
    set.values.set_int(prop::year, 2020);
    ASSERT_TRUE(write(path, set).ok());
    // The capture covers one write only, so nothing printed by the first write or by the helpers
    // can be mistaken for the toolkit's complaint.
    testing::internal::CaptureStderr();
    const auto long_title = write(path, writer_checks::edits_with_title(std::string(3000, 'y')));
    // Fetched before the result is checked, because a failed ASSERT returns from the test and
    // would leave the error stream captured.
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(long_title.ok()) << long_title.text();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(std::string(read_back(path).get_text(prop::title, "")), std::string(3000, 'y'));

    // A year and an artist are set further up so that there is something to remove; as with the
    // rating, the values in the removal set only mark their keys.
    prop::metadata_edits removal = writer_checks::removing(prop::title);
    removal.removed.set_string(prop::artist, "-");
    removal.removed.set_int(prop::year, 1);
    ASSERT_TRUE(write(path, removal).ok());
    for (const char* tag : {"title", "artist", "date"})
        EXPECT_EQ(writer_checks::ffmpeg_tag(path, tag), "") << tag;
    const std::string xml = exiftool_xml(path);
    for (const char* tag : {"ItemList:Title", "ItemList:Artist", "ItemList:ContentCreateDate"})
        EXPECT_EQ(exif_value(xml, tag), "(none)") << tag;
    EXPECT_EQ(writer_checks::ffmpeg_tag(path, "comment"), "kept comment\n");
    // Searches the raw bytes: space that is freed but not cleared would still hold the name,
    // though no reader would show it.
    EXPECT_EQ(read_file(path).find("Someone"), std::string::npos);
    EXPECT_EQ(ffmpeg_errors(path), "");
}

// A QuickTime movie's title and artist held as user data (moov/udta)
// beside the item list stayed: FFmpeg went on showing the old title over
// the new one, and once they were removed the program showed the old ones
// again. Set, then removed, they are what FFmpeg, exiftool and the program
// show, the old texts leave the file, and the pictures stay.
TEST(Mp4Writer, AQuickTimeMoviesUserDataTextsFollowTheEdit)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "titled.mov");
    // Taken before any edit, so the comparison at the end covers both writes together.
    const std::string frames = writer_checks::frame_digests(path);
    ASSERT_TRUE(write(path, writer_checks::edits_with_title("New title")).ok());
    EXPECT_EQ(writer_checks::ffmpeg_tag(path, "title"), "New title\n");
    // Title and artist lie in the same user data, so an edit of one must take out its own text and
    // leave its neighbour's.
    EXPECT_EQ(writer_checks::ffmpeg_tag(path, "artist"), "Old artist\n") << "a text not edited stays";
    EXPECT_EQ(std::string(read_back(path).get_text(prop::title, "")), "New title");
    EXPECT_EQ(read_file(path).find("Old title"), std::string::npos);

    prop::metadata_edits removal = writer_checks::removing(prop::title);
    removal.removed.set_string(prop::artist, "-");
    ASSERT_TRUE(write(path, removal).ok());
    for (const char* tag : {"title", "artist"})
        EXPECT_EQ(writer_checks::ffmpeg_tag(path, tag), "") << tag;
    const prop::set set = read_back(path);
    EXPECT_STREQ(set.get_text(prop::title, ""), "");
    EXPECT_STREQ(set.get_text(prop::artist, ""), "");
    const std::string xml = exiftool_xml(path);
    // Both homes of the title are checked: dropping only the item would bring the user data text
    // back, and the other way round.
    for (const char* tag : {"UserData:Title", "UserData:Artist", "ItemList:Title"})
        EXPECT_EQ(exif_value(xml, tag), "(none)") << tag;
    EXPECT_EQ(read_file(path).find("Old artist"), std::string::npos);
    EXPECT_EQ(writer_checks::frame_digests(path), frames);
    EXPECT_EQ(ffmpeg_errors(path), "");
}

TEST(Mp4Writer, TextThatIsNotUtf8IsWrittenRepairedAndSaidSo)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "video.mp4");
    // 0xE9 is é in Latin-1, but in UTF-8 it opens a sequence of three bytes, and the space after
    // it breaks that. The byte becomes U+FFFD, written EF BF BD, and the notice names the property
    // concerned.
    const auto result = write(path, writer_checks::edits_with_title("Caf\xE9 au lait"));
    ASSERT_TRUE(result.ok()) << result.text();
    EXPECT_NE(result->notice.find("Title"), std::string::npos) << result->notice;
    EXPECT_STREQ(read_back(path).get_text(prop::title, ""), "Caf\xEF\xBF\xBD au lait");
    // Writes to the same file again, so an empty notice also shows that the repaired title left
    // nothing behind to complain about.
    EXPECT_EQ(write(path, tag_edits())->notice, "") << "nothing to say of valid text";
}

TEST(Mp4Writer, RatingBeyondFiveStarsIsRefused)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "video.mp4");
    // The snapshot is of the folder and not just of the video, so a refusal has to leave the files
    // beside it alone as well.
    const folder_snapshot before = folder_snapshot::of(dir.path());
    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, 99);
    const auto result = write(path, edits);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.text().find("Rating 99"), std::string::npos) << result.text();
    EXPECT_EQ(folder_snapshot::of(dir.path()), before);
}

TEST(Mp4Writer, ReusesFreeSpaceWithoutMovingMedia)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "video.mp4");
    // The first write makes room for 300 characters, and the second can then shrink inside that
    // room. Without it, the test would depend on whatever space the fixture has.
    ASSERT_TRUE(write(path, writer_checks::edits_with_title(std::string(300, 'L'))).ok());  // grows, padded
    const std::string before = read_file(path);
    // Copies the node, because the tree it comes from is a temporary that is gone at the end of
    // this line.
    const auto mdat = *tree_of(before).root.find({box_type("mdat")});

    ASSERT_TRUE(write(path, writer_checks::edits_with_title("short")).ok());
    const std::string after = read_file(path);
    EXPECT_EQ(ffmpeg_errors(path), "");
    ASSERT_EQ(after.size(), before.size());
    // The media is compared at its old offset, so it must be both unchanged and unmoved; together
    // with the equal file size this rules out a rewrite that shifts anything.
    EXPECT_EQ(after.compare(mdat.offset, mdat.size, before, mdat.offset, mdat.size), 0);
    const auto tree = tree_of(after);
    const auto* meta = tree.root.find({box_type("moov"), box_type("udta"), box_type("meta")});
    ASSERT_NE(meta, nullptr);
    // Handler, item list and free space are the least to expect; the check also guards the call to
    // back() below.
    ASSERT_GE(meta->children.size(), 3u);
    EXPECT_EQ(meta->children.back().type, box_type("free")) << "the slack became one free box";
    EXPECT_STREQ(read_back(path).get_text(prop::title, ""), "short");
}

TEST(Mp4Writer, GrowthMovesEveryChunkOfARealFile)
{
    // Two containers with real tables made by an encoder, in contrast to the hand-built movie in
    // the next test.
    for (const char* name : {"faststart.mp4", "video.mov"}) {
        SCOPED_TRACE(name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, name);
        const std::string frames = writer_checks::frame_digests(path);
        const std::uint64_t media_before = media_offset(read_file(path));
        // With 2000 characters the metadata outgrows the space it has, and the check on the media
        // offset below confirms that the media really moved.
        ASSERT_TRUE(write(path, writer_checks::edits_with_title(std::string(2000, 'G'))).ok());
        EXPECT_EQ(ffmpeg_errors(path), "");
        EXPECT_GT(media_offset(read_file(path)), media_before);
        // Decoding goes through the chunk table, so an entry that was not adjusted would fetch
        // other bytes and change the digests.
        EXPECT_EQ(writer_checks::frame_digests(path), frames) << "every chunk found where its table says";
        EXPECT_EQ(std::string(read_back(path).get_text(prop::title, "")), std::string(2000, 'G'));
    }
}

TEST(Mp4Writer, PatchesThirtyTwoAndSixtyFourBitTables)
{
    // The third row has a growing XMP box before the media, so both
    // changes add up in the shift.
    for (const auto& [table, between] : {std::pair{"stco", bytes()}, std::pair{"co64", bytes()},
                                         std::pair{"stco", xmp_box("old")}}) {
        SCOPED_TRACE(std::string(table) + (between.empty() ? "" : " with XMP"));
        temp_folder dir;
        const std::string path = dir / "movie.mp4";
        // The movie starts without user data, so the writer has to add a whole new branch and
        // everything behind it moves.
        save(path, movie_with_table(table, {}, 0, between));
        const std::string before = read_file(path);
        const auto entries = table_entries(before);
        // Stops here unless all four entries were read, since the loop below indexes both lists up
        // to 3.
        ASSERT_EQ(entries.size(), 4u);

        ASSERT_TRUE(write(path, writer_checks::edits_with_title("Title")).ok());
        const std::string after = read_file(path);
        // The shift is measured from the media itself and not computed from box sizes, so the
        // check does not repeat the writer's own arithmetic. An entry of 104 must become 104 plus
        // this shift, and the other three move by the same amount.
        const std::uint64_t shift = media_offset(after) - media_offset(before);
        ASSERT_GT(shift, 0u);
        const auto moved = table_entries(after);
        ASSERT_EQ(moved.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(moved[i], entries[i] + shift);
        const auto tree = tree_of(after);
        const auto* meta = tree.root.find({box_type("moov"), box_type("udta"), box_type("meta")});
        ASSERT_NE(meta, nullptr) << "a new udta/meta with hdlr and ilst";
        EXPECT_EQ(meta->children.front().type, box_type("hdlr"));
    }
}

// A date edit goes into the creation time of the movie, the track and the
// media headers, 32 or 64 bits by the box's version, and leaves every other
// field (the modification times) as it was; a date that a 32-bit time
// cannot hold, or a version this writer does not know, leaves that box.
TEST(Mp4Writer, ADateGoesIntoTheCreationTimeOfEachHeader)
{
    // Filling the payload with 0x11 makes a field nobody wrote easy to recognise: 0x11111111, or
    // the same over 64 bits. Byte 0 is the version and the next three are flags, which stay zero.
    const auto header = [](const char* type, std::uint8_t version, std::size_t size) {
        bytes payload(size, 0x11);
        payload[0] = version;
        payload[1] = payload[2] = payload[3] = 0;
        return box(type, payload);
    };
    // The payload sizes are those of the real headers: 112 for a version 1 movie header, 84 for a
    // track header and 24 for a media header in version 0. The second track has version 2 to stand
    // for one the writer does not know.
    const bytes movie = ftyp()
        + box("moov", header("mvhd", 1, 112)
                          + box("trak", header("tkhd", 0, 84) + box("mdia", header("mdhd", 0, 24)))
                          + box("trak", header("tkhd", 2, 84)))
        + box("mdat", bytes(16, 1));
    // The creation time of each header: (version 1 ? 64 : 32) bits at 4.
    const auto creation_times = [](const std::string& content) {
        std::vector<std::uint64_t> out;
        const auto tree = tree_of(content);
        // Grouped by type, not by place in the file, so both track headers come before the media
        // header. The expected lists below follow this order.
        for (const std::uint32_t type : {box_type("mvhd"), box_type("tkhd"), box_type("mdhd")})
            for (const auto* found : tree.root.find_all(type)) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(content.data()) + found->offset + 8;
                out.push_back(p[0] == 1 ? te::load_be64(p + 4) : te::load_be32(p + 4));
            }
        return out;
    };
    const std::uint64_t untouched_64 = 0x1111111111111111u, untouched_32 = 0x11111111u;
    // date_t counts in steps of 100 nanoseconds, so the distance from 1904 is divided by ten
    // million to get seconds. The time 05:06:07 must match the one in the edit further down.
    const auto since_1904 = [](int year, int month, int day) {
        const std::uint64_t epoch = te::date_t::from_civil({1904, 1, 1, 0, 0, 0, 0})->value();
        return (te::date_t::from_civil({year, month, day, 5, 6, 7, 0})->value() - epoch) / 10'000'000;
    };
    // 32 bits of seconds from 1904 last about 136 years, until early 2040. The date in 2021
    // therefore fits every header of a known version, while the one in 2050 fits only the 64-bit
    // movie header.
    const struct {
        int year;
        std::vector<std::uint64_t> expected;  // mvhd (v1), tkhd (v0), tkhd (v2), mdhd (v0)
    } cases[] = {
        {2021, {since_1904(2021, 7, 4), since_1904(2021, 7, 4), untouched_32, since_1904(2021, 7, 4)}},
        {2050, {since_1904(2050, 7, 4), untouched_32, untouched_32, untouched_32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        temp_folder dir;
        const std::string path = dir / "movie.mp4";
        save(path, movie);
        // Makes sure the file starts with untouched values, or an expected 0x11111111 after the
        // write would prove nothing.
        ASSERT_EQ(creation_times(read_file(path)), (std::vector<std::uint64_t>{untouched_64, untouched_32,
                                                                               untouched_32, untouched_32}));
        prop::metadata_edits edits;
        edits.values.set_date(prop::created, *te::date_t::from_civil({c.year, 7, 4, 5, 6, 7, 0}));
        const auto result = write(path, edits);
        ASSERT_TRUE(result.ok()) << result.text();
        const std::string after = read_file(path);
        EXPECT_EQ(creation_times(after), c.expected);
        const auto tree = tree_of(after);
        const auto* mvhd = tree.root.find({box_type("moov"), box_type("mvhd")});
        ASSERT_NE(mvhd, nullptr);
        // 8 bytes of box header, 4 of version and flags and 8 of creation time put the
        // modification time at 20. A creation time written with the wrong width or place would run
        // into it.
        EXPECT_EQ(te::load_be64(reinterpret_cast<const std::uint8_t*>(after.data()) + mvhd->offset + 20),
                  untouched_64)
            << "the modification time stays";
    }
}

// A maker gets a path where nothing exists yet and must leave a file there. It is a function and
// not ready bytes because some cases copy fixtures or change permissions.
struct refused_case {
    const char* name;
    std::function<void(const std::string& path)> make;
};

// The items are taken as given, so a case can pass a damaged one that the item helper would not
// build.
bytes item_list_movie(const bytes& items)
{
    return ftyp() + media_bytes::ilst_movie(items) + box("mdat", bytes(16, 1));
}

// The innermost box is extra, so a depth of 40 puts 41 "udta" boxes inside the movie.
bytes nested(int depth)
{
    bytes inner = box("udta", {});
    for (int i = 0; i < depth; ++i)
        inner = box("udta", inner);
    return ftyp() + box("moov", inner);
}

// "DamagedItem" has 4 bytes where an item's value box would need at least its 8-byte header.
// "OffsetPast4GiB" starts at 0xFFFFFFF0, so a shift of 16 already reaches 2^32, which a 32-bit
// entry cannot hold. "UnknownBrand" has a well-formed file and fails on its brands alone.
const refused_case refused_cases[] = {
    {"Fragmented", [](const std::string& p) { std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/fragmented.mp4", p); }},
    {"TwoMovies",
     [](const std::string& p) {
         // The first movie is complete and valid, so the second "moov" is the only ground for
         // refusing.
         const bytes once = movie_with_table("stco");
         save(p, once + box("moov", box("udta", {})));
     }},
    {"NoMovie", [](const std::string& p) { save(p, ftyp() + box("mdat", bytes(16, 1))); }},
    {"UnknownBrand", [](const std::string& p) { save(p, ftyp("M4V ") + box("moov", {}) + box("mdat", {})); }},
    {"DamagedItem", [](const std::string& p) { save(p, item_list_movie(be32(12) + of("\xA9nam") + be32(0))); }},
    {"HugeItemList",
     [](const std::string& p) { save(p, item_list_movie(media_bytes::item("\xA9" "cmt", bytes(1 << 20, 'x')))); }},
    {"OffsetPast4GiB", [](const std::string& p) { save(p, movie_with_table("stco", {}, 0xFFFFFFF0u)); }},
    {"NestedTooDeep", [](const std::string& p) { save(p, nested(40)); }},
    {"Truncated",
     [](const std::string& p) {
         const std::string whole = read_file(std::string(TSV_FIXTURES_DIR) + "/writes/video.mp4");
         // Cut from a whole fixture, so the ten missing bytes are all that sets it apart from the
         // original.
         std::ofstream(p, std::ios::binary) << whole.substr(0, whole.size() - 10);
     }},
    {"ReadOnly",
     [](const std::string& p) {
         std::filesystem::copy_file(std::string(TSV_FIXTURES_DIR) + "/writes/video.mp4", p);
         // Set after the copy, since the copy has to write the file first. Only the file loses its
         // write permission; the folder keeps its own.
         std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                                             | std::filesystem::perms::others_read);
     }},
};

class Mp4Refusal : public testing::TestWithParam<refused_case> {};

// The edit is one that succeeds on a good video, so a refusal here comes from the file. The
// snapshot is taken after the maker has run, so it holds the file exactly as the writer meets it.
TEST_P(Mp4Refusal, LeavesTheFileByteForByte)
{
    temp_folder dir;
    const std::string path = dir / "movie.mp4";
    GetParam().make(path);
    const folder_snapshot before = folder_snapshot::of(dir.path());
    const auto result = write(path, tag_edits());
    EXPECT_FALSE(result.ok());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the prefix.
    EXPECT_EQ(result.text().rfind("MP4: ", 0), 0u) << result.text();
    EXPECT_EQ(folder_snapshot::of(dir.path()), before);
}

// The row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(Cases, Mp4Refusal, testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mp4Atoms, ReadsBothMetaFormsAndNamesABadOne)
{
    const bytes hdlr = box("hdlr", bytes(25, 0));
    // The ISO form has 4 bytes of version and flags before its children, while the QuickTime form
    // starts with them at once. With 8 zero bytes in front, the handler box is found neither at
    // the start nor 4 bytes in, so the third form has to be refused.
    const bytes iso = box("meta", be32(0) + hdlr + box("ilst", {}));
    const bytes quicktime = box("meta", hdlr + box("ilst", {}));
    const bytes neither = box("meta", be32(0) + be32(0) + hdlr + box("ilst", {}));
    for (const auto& [meta, ok] : {std::pair{iso, true}, std::pair{quicktime, true}, std::pair{neither, false}}) {
        const bytes file = ftyp() + box("moov", box("udta", meta));
        const te::memory_source source(file);
        const auto tree = prop::mp4::load_tree(source);
        ASSERT_EQ(tree.ok(), ok) << tree.text();
        if (ok)
            EXPECT_NE(tree->root.find({box_type("moov"), box_type("udta"), box_type("meta"), box_type("ilst")}), nullptr);
        else
            EXPECT_EQ(tree.text(), "MP4: the file's metadata is damaged and cannot be read");
    }
}

// A sample description's entries are codec records: one of the type
// "meta" (a timed-metadata track) is not read as a "meta" box.
TEST(Mp4Atoms, LeavesSampleEntriesUnread)
{
    // Shaped like a codec record: reserved bytes and an index come before the text, so its content
    // does not start with a box.
    const bytes entry = box("meta", bytes(6, 0) + be32(1) + of("urn:") + bytes(9, 0));
    const bytes stsd = box("stsd", be32(0) + be32(1) + entry);
    const bytes file = ftyp() + box("moov", box("trak", box("mdia", box("minf", box("stbl", stsd)))));
    const te::memory_source source(file);
    const auto tree = prop::mp4::load_tree(source);
    ASSERT_TRUE(tree.ok()) << tree.text();
    const auto entries = tree->root.find_all(box_type("meta"));
    // The entry itself is listed as a node, which makes one "meta"; the next check shows that the
    // tree did not go down into it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries.front()->children.empty());
}

// The brand: the major one counts as well as the compatible ones, and a
// QuickTime movie older than "ftyp" boxes is one of QuickTime's.
TEST(Mp4Atoms, FindsTheBrandOfEveryMovie)
{
    // Without "ftyp" the first box decides: "wide" or "moov" marks a classic QuickTime file, but
    // "abcd" does not, even though a movie follows it. "MajorOnly" has no compatible brands at
    // all, so only the major one can be found.
    const struct {
        const char* name;
        bytes file;
        const char* brand;  // nullptr: none
    } cases[] = {
        {"Compatible", ftyp("mp42"), "mp42"},
        {"MajorOnly", box("ftyp", of("qt  ") + be32(0x200)), "qt  "},
        {"NoneAccepted", ftyp("M4V "), nullptr},
        {"ClassicQuickTime", box("wide", {}) + box("mdat", bytes(4, 0)), "qt  "},
        {"ClassicMovieFirst", box("moov", {}) + box("mdat", {}), "qt  "},
        {"NoFtypNoMovie", box("abcd", {}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a movie at its end. "ClassicMovieFirst" thus holds two, which load_tree
        // itself lets pass, although the writer refuses such a file.
        const bytes file = c.file + box("moov", {});
        const te::memory_source source(file);
        const auto tree = prop::mp4::load_tree(source);
        ASSERT_TRUE(tree.ok()) << tree.text();
        // The brand is kept as a big-endian number of its four characters, so "mp42" is
        // 0x6D703432, and 0 stands for none.
        EXPECT_EQ(tree->brand, c.brand ? te::load_be32(reinterpret_cast<const std::uint8_t*>(c.brand)) : 0u);
    }
}

// The parameter is a kind of write fault, not a file: the video stays the same good one, and what
// fails is the file system under the writer.
class Mp4WriterFaults : public testing::TestWithParam<test_support::write_fault_case> {};

TEST_P(Mp4WriterFaults, LeaveTheVideoByteForByte)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "video.mp4");
    // The callback runs the whole update on the file system it is handed and reports only whether
    // it succeeded. Reading, planning and replacing thus all happen inside the call, and no state
    // is kept between runs.
    test_support::expect_fault_leaves_folder(dir.path(), GetParam(), /*budget=*/2000, [&](platform::write_fs_i& fs) {
        return prop::mp4::update(te::file_path(path), tag_edits(), options, fs).ok();
    });
}

INSTANTIATE_TEST_SUITE_P(Kinds, Mp4WriterFaults, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

}  // namespace
