// self_test/video_tests.cpp: the self-tests of what the program reads from
// and writes into video files: the items, XMP and stream facts of an MP4,
// an iTunes-tagged AAC file, a QuickTime movie and one with a position, an
// AVI file, and the iTunes item list and XMP box written into an MP4.
#include "self_test/test_bodies.h"

#include "metadata/file_source.h"
#include "metadata/media_scanner.h"
#include "metadata/mp4_atoms.h"
#include "metadata/property_key.h"
#include "self_test/assertions.h"
#include "self_test/edit_samples.h"
#include "self_test/fixtures.h"
#include "self_test/media_samples.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace te {
namespace {

const property_expectation gizmo_expected[] = {
    {prop::title, u"Title xxx"},
    {prop::tag, u"gadget test"},
    {prop::copyright, u""},
    {prop::audio_codec, u"aac"},
    {prop::sample_rate, u"48kHz"},
    {prop::duration, u"6"},
    {prop::dimensions, u"560x320"},
    {prop::video_codec, u"h264"},
    {prop::null, nullptr},
};

// The singer of the music samples is Maren Holt.
const property_expectation love_expected[] = {
    {prop::title, u"This Year's Love"},
    {prop::artist, u"Maren Holt"},
    {prop::album, u"Maren Holt: Greatest Hits"},
    {prop::year, u"2007"},
    {prop::created, u"2007-11-9"},
    {prop::genre, u"Pop"},
    {prop::duration, u"4:06"},
    {prop::audio_codec, u"aac"},
    {prop::sample_rate, u"44.1kHz"},
    {prop::null, nullptr},
};

const property_expectation ipod_expected[] = {
    {prop::title, u"iPad Help"},
    {prop::tag, u"apple ipad ipod support"},
    {prop::copyright, u""},
    {prop::comment, u"What to do if you ipad dies"},
    {prop::audio_codec, u"aac"},
    {prop::sample_rate, u"32kHz"},
    {prop::duration, u"1:26"},
    {prop::dimensions, u"640x480"},
    {prop::video_codec, u"mpeg4"},
    {prop::null, nullptr},
};

const property_expectation st_pauls_expected[] = {
    {prop::created, u"2011-3-13"},
    {prop::latitude, u"51.51420"},
    {prop::longitude, u"-0.09850"},
    {prop::null, nullptr},
};

// The sample is Windows Media Video 8 (WMV2) with Windows Media Audio 2:
// Debian's FFmpeg, which made it, has no WMV3 encoder.
const property_expectation byzantium_expected[] = {
    {prop::audio_codec, u"wmav2"},
    {prop::channels, u"2"},
    {prop::sample_rate, u"48kHz"},
    {prop::duration, u"12"},
    {prop::dimensions, u"854x480"},
    {prop::video_codec, u"wmv2"},
    {prop::null, nullptr},
};

// The brands an MP4 file may carry for the writer to take it.
constexpr std::uint32_t video_brands[] = {
    prop::mp4::box_type("mp41"), prop::mp4::box_type("mp42"), prop::mp4::box_type("f4v "),
    prop::mp4::box_type("qt  "), prop::mp4::box_type("isom"), prop::mp4::box_type("3gp4"),
    prop::mp4::box_type("3gp5"),
};

// The text of the item `type` of the file's iTunes item list (its first
// "data" box after the type and locale words); empty when it has none.
std::string video_item_text(const byte_source_i& source, const prop::mp4::atom_tree& tree, std::uint32_t type)
{
    using prop::mp4::box_type;
    const prop::mp4::atom_t* list = tree.root.find({box_type("moov"), box_type("udta"), box_type("meta"),
                                                    box_type("ilst")});
    if (!list)
        return {};
    for (const prop::mp4::atom_t& item : list->children) {
        if (item.type != type || item.size < 8 + 16)
            continue;
        // The item holds one "data" box: size, "data", type, locale, text.
        const std::uint64_t at = item.offset + 8 + 16;
        const std::uint64_t size = item.end() - at;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, 65536)));
        if (!source.read(at, bytes))
            return {};
        return std::string(bytes.begin(), bytes.end());
    }
    return {};
}

}  // namespace

void test_load_mp4()
{
    should_have_property_table(gizmo_expected, scan_sample(sample_path("gizmo.mp4")));
    should_have_property_table(love_expected, scan_sample(sample_path("This Year's Love.m4a")));
}

void test_load_mov()
{
    should_have_property_table(ipod_expected, scan_sample(sample_path("ipod.mov")));
}

void test_load_mov_gps()
{
    const file_path movie = sample_path("StPauls.MOV");
    should_have_property_table(st_pauls_expected, scan_sample(movie));
    should_have_property_table(st_pauls_expected, thumbnail_sample(movie));
}

void test_load_avi()
{
    should_have_property_table(byzantium_expected, scan_sample(sample_path("Byzantium.avi")));
}

void test_update_mp4()
{
    using prop::mp4::box_type;
    const file_path copy = copy_sample_to_scratch("gizmo.mp4");
    {
        const file_source source(copy.str());
        const platform::result<prop::mp4::atom_tree> tree =
            source.is_open() ? prop::mp4::load_tree(source)
                             : platform::result<prop::mp4::atom_tree>::failure(platform::io_result{ENOENT});
        if (tree) {
            const bool known_brand = std::find(std::begin(video_brands), std::end(video_brands), tree->brand)
                                     != std::end(video_brands);
            should_equal_bool(true, known_brand, "IsValid", "Test");
            should_equal("Title xxx", video_item_text(source, *tree, box_type("\xA9nam")), "Title");
            should_equal("Comments xxx", video_item_text(source, *tree, box_type("\xA9" "cmt")), "Commens");
            should_equal("", video_item_text(source, *tree, box_type("keyw")), "Tags");
        }
    }
    write_edits(copy, full_edits());
    const prop::set properties = read_with(prop::media_scanner::read_mp4, copy);
    should_have_full_edits(properties, full_edit_keys::all, "gadget key1 key2 key3 test", "XMP - Tags");
}

}  // namespace te
