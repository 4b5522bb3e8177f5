// The item assembler on generated folders: which files it lists, how
// sidecars pair, the XMP cache of the index, the missing flags, ".thm" and
// ".srt" sidecars, and listings whose files vanish.
#include "catalogue/item_assembler.h"

#include "catalogue/file_item.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Builds item assemblers over generated folders and checks what each one tells about its files.
// The constructor does the main work: it lists the folder or takes a ready listing, pairs and
// reads the sidecars, and reports the listed names to the index, so files have to be written
// before it runs. Later calls merge the facts of one file into a property set. The recording index
// outlives the assemblers of a test, so building several in a row shows which sidecars are taken
// from the cache and which are parsed again.
std::string xmp_packet(const std::string& inner)
{
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
           "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' "
           "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'>"
        + inner + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

std::string rating_xmp(int stars)
{
    return xmp_packet("<xmp:Rating>" + std::to_string(stars) + "</xmp:Rating>");
}

// An index that remembers what the assembler told it.
class recording_index final : public te::assembler_index_i {
public:
    std::map<std::string, prop::set> sidecars;
    int parses = 0;
    std::vector<std::string> listed;  // names of the last mark_missing
    te::folder_path marked_folder;

    void mark_missing(te::folder_path folder, const std::vector<str::cached>& names) override
    {
        marked_folder = folder;
        listed.assign(names.begin(), names.end());
    }
    std::optional<prop::set> cached_sidecar(const te::file_path& path, std::int32_t last_write) override
    {
        const auto found = sidecars.find(path.str());
        // A cached set counts only while its last_scan equals the sidecar's present write time.
        // Stored with 100 and asked for with 110, it gives nothing, and the assembler parses the
        // file again.
        if (found == sidecars.end() || found->second.get_int(prop::last_scan, 0) != last_write)
            return std::nullopt;
        return found->second;
    }
    void store_sidecar(const te::file_path& path, const prop::set& properties) override
    {
        // The assembler stores a sidecar once it has parsed it, so the number of these calls is
        // the number of parses.
        ++parses;
        // Replaces the entry of an earlier parse together with its stamp, so the next lookup under
        // the new time succeeds.
        sidecars[path.str()] = properties;
    }
};

// Each test gets a fresh fixture, so the folder and the sidecar cache start empty.
struct Assembler : testing::Test {
    test_support::temp_folder dir;
    recording_index index;

    te::folder_path folder() const { return te::folder_path(dir.path()); }
    te::file_path at(const std::string& name) const { return te::file_path(folder(), name); }

    // The properties a query gives the listed file `name`.
    prop::set merged(const te::item_assembler& a, const std::string& name) const
    {
        prop::set p;
        // For a name that is not listed this leaves the set empty, which MergesTheListingFacts
        // relies on.
        a.merge_listing(at(name), p);
        return p;
    }
    std::set<std::string> file_names(const te::item_assembler& a) const
    {
        std::set<std::string> names;
        for (const auto& [path, record] : a.files())
            names.insert(path.name().c_str());
        return names;
    }
};

TEST_F(Assembler, PairsSidecarsByName)
{
    dir.write("Gherkin.CR2", "raw");
    dir.write("Gherkin.xmp", rating_xmp(1));
    dir.write("IMG_1.JPG", "jpeg");
    dir.write("IMG_1.CR2", "raw");
    dir.write("IMG_1.xmp", rating_xmp(2));
    dir.write("IMG_2.JPG", "jpeg");
    dir.write("IMG_2.CR2", "raw");
    dir.write("IMG_2.CR2.xmp", rating_xmp(3));
    // No file shares the base name "Other", so only the raw file name inside the packet can lead
    // to DSC_7.NEF.
    dir.write("Other.xmp", xmp_packet("<xmp:Rating>4</xmp:Rating><crs:RawFileName>DSC_7.NEF</crs:RawFileName>"));
    dir.write("DSC_7.NEF", "raw");
    dir.write("img_3.cr2", "raw");
    dir.write("IMG_3.XMP", rating_xmp(5));
    const te::item_assembler a(index, folder(), false);

    // Rating 0 and an empty sidecar name are the defaults the getters below return, so they stand
    // for a file without a sidecar.
    struct expectation { const char* file; int rating; const char* sidecar; };
    const expectation cases[] = {
        {"Gherkin.CR2", 1, "Gherkin.xmp"},
        {"IMG_1.JPG", 2, "IMG_1.xmp"},       // one base-name sidecar for both files
        {"IMG_1.CR2", 2, "IMG_1.xmp"},
        {"IMG_2.CR2", 3, "IMG_2.CR2.xmp"},   // by the whole name ...
        {"IMG_2.JPG", 0, ""},                // ... so not with the JPEG
        {"DSC_7.NEF", 4, "Other.xmp"},       // by RawFile
        {"img_3.cr2", 5, "IMG_3.XMP"},       // base names pair without regard to case
    };
    for (const expectation& c : cases) {
        SCOPED_TRACE(c.file);
        const prop::set p = merged(a, c.file);
        EXPECT_EQ(p.get_int(prop::rating, 0), c.rating);
        EXPECT_STREQ(p.get_text(prop::xmp, ""), c.sidecar);
        EXPECT_STREQ(p.get_text(prop::file_name, ""), c.file);
    }
    // Seven media files and five sidecars were written.
    EXPECT_EQ(file_names(a).size(), 12u);  // sidecars are listed files too
    EXPECT_TRUE(te::is_sidecar(te::file_type::find("Gherkin.xmp").kind));
    EXPECT_FALSE(te::is_sidecar(te::file_type::find("Gherkin.CR2").kind));
}

TEST_F(Assembler, MergesTheListingFacts)
{
    dir.write("a.jpg", std::string(1234, 'x'));
    const te::item_assembler a(index, folder(), false);
    const std::optional<te::listed_file> record = a.find(at("a.jpg"));
    ASSERT_TRUE(record);
    const prop::set p = merged(a, "a.jpg");
    EXPECT_EQ(p.get_size(), 1234u);
    EXPECT_EQ(p.get_date(prop::modified, te::date_t()).to_seconds_since_2000(), record->modified.to_seconds_since_2000());
    EXPECT_FALSE(a.find(at("b.jpg")));
    // Not even the file name is filled in for a file that is not in the listing.
    EXPECT_TRUE(merged(a, "b.jpg").empty());
}

TEST_F(Assembler, CaseVariantsAreTwoFiles)
{
    // Needs a file system that tells case apart; elsewhere the second write would replace the
    // first file.
    dir.write("IMG.JPG", "upper");
    dir.write("img.jpg", "lower");
    dir.write("img.xmp", rating_xmp(3));
    const te::item_assembler a(index, folder(), false);
    EXPECT_EQ(file_names(a), (std::set<std::string>{"IMG.JPG", "img.jpg", "img.xmp"}));
    EXPECT_EQ(merged(a, "IMG.JPG").get_size(), 5u);
    EXPECT_EQ(merged(a, "IMG.JPG").get_int(prop::rating, 0), 3);
    EXPECT_EQ(merged(a, "img.jpg").get_int(prop::rating, 0), 3);
}

TEST_F(Assembler, HiddenFilesOnlyWhenAsked)
{
    dir.write(".secret.jpg", "x");
    dir.write("shown.jpg", "x");
    ASSERT_TRUE(platform::create_folder(dir / "sub"));
    // Hidden folders follow the same switch as hidden files: one folder is listed without it, two
    // with it.
    ASSERT_TRUE(platform::create_folder(dir / ".cache"));
    const te::item_assembler plain(index, folder(), false);
    EXPECT_EQ(file_names(plain), (std::set<std::string>{"shown.jpg"}));
    EXPECT_EQ(plain.folders().size(), 1u);
    const te::item_assembler all(index, folder(), true);
    EXPECT_EQ(file_names(all), (std::set<std::string>{".secret.jpg", "shown.jpg"}));
    EXPECT_EQ(all.folders().size(), 2u);
}

TEST_F(Assembler, CachedSidecarIsParsedAgainOnlyAfterATouch)
{
    dir.write("a.jpg", "x");
    const std::string sidecar = dir.write("a.xmp", rating_xmp(2));
    const te::item_assembler first(index, folder(), false);
    EXPECT_EQ(index.parses, 1);
    // The stamp must not be 0, because cached_sidecar also reads a missing last_scan as 0.
    EXPECT_EQ(index.sidecars.begin()->second.get_int(prop::last_scan, 0) != 0, true);

    // Changed bytes under the same time: the cached values stay in use.
    const auto facts = platform::file_attributes_ex(sidecar);
    // The time is taken before the rewrite below, which would otherwise lose it.
    ASSERT_TRUE(facts);
    const platform::file_info& info = *facts;
    dir.write("a.xmp", rating_xmp(5));
    // Puts the old time back after the rewrite. The file now says 5 stars but still matches the
    // cached stamp, so a result of 2 proves that the cache was used.
    ASSERT_TRUE(platform::set_file_time(sidecar, info.modified));
    const te::item_assembler second(index, folder(), false);
    EXPECT_EQ(index.parses, 1);
    EXPECT_EQ(merged(second, "a.jpg").get_int(prop::rating, 0), 2);
    EXPECT_TRUE(merged(second, "a.jpg").is_null(prop::last_scan));  // the cache's stamp stays in the cache

    // Touched: parsed again.
    ASSERT_TRUE(platform::set_file_time(sidecar, info.modified + 10 * te::date_t::ticks_per_second));
    const te::item_assembler third(index, folder(), false);
    EXPECT_EQ(index.parses, 2);
    EXPECT_EQ(merged(third, "a.jpg").get_int(prop::rating, 0), 5);
}

TEST_F(Assembler, TellsTheIndexWhichFilesAreListed)
{
    dir.write("b.jpg", "x");
    dir.write("a.jpg", "x");
    const te::item_assembler a(index, folder(), false);
    EXPECT_EQ(index.marked_folder, folder());
    // The names arrive sorted, although b.jpg was written first.
    EXPECT_EQ(index.listed, (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(Assembler, FolderThatVanished)
{
    const te::folder_path gone(dir / "gone");
    // The constructor must cope with a folder that does not exist and still report it, with an
    // empty list of names.
    const te::item_assembler a(index, gone, false);
    EXPECT_TRUE(a.files().empty());
    EXPECT_TRUE(a.folders().empty());
    EXPECT_EQ(index.marked_folder, gone);
    EXPECT_TRUE(index.listed.empty());  // every known file of it is missing
}

TEST_F(Assembler, FilesThatVanishWhileListed)
{
    dir.write("a.jpg", "x");
    // The listing is taken once and then changed by hand, which gives the same result on each run
    // where a real race would not.
    te::folder_contents listing = te::list_folder_contents(folder(), false);
    // The sidecar was listed but is gone when it is read; another entry
    // vanished before it could be examined.
    listing.files.push_back({at("a.xmp"), 0, 100, te::date_t(1), te::date_t(2)});
    // An entry with invalid attributes is dropped both from the files and from the names sent to
    // the index, so b.jpg counts as missing there.
    listing.files.push_back({at("b.jpg"), platform::invalid_file_attributes, 0, {}, {}});
    const te::item_assembler a(index, folder(), listing);
    EXPECT_EQ(file_names(a), (std::set<std::string>{"a.jpg", "a.xmp"}));
    // Pairing goes by the listed names, so the sidecar stays paired even though its content could
    // not be read.
    EXPECT_STREQ(merged(a, "a.jpg").get_text(prop::xmp, ""), "a.xmp");
    EXPECT_EQ(index.listed, (std::vector<std::string>{"a.jpg", "a.xmp"}));
}

TEST_F(Assembler, CloudPlaceholderSidecarIsNeitherReadNorPaired)
{
    dir.write("a.jpg", "x");
    dir.write("a.xmp", rating_xmp(4));
    te::folder_contents listing = te::list_folder_contents(folder(), false);
    // Only the entry in the listing is flagged; the file on disk still holds 4 stars. A rating on
    // a.jpg would therefore show that the sidecar had been read after all.
    for (te::listed_file& f : listing.files)
        if (f.path.name() == at("a.xmp").name())
            f.attributes |= 0x400000;
    const te::item_assembler a(index, folder(), listing);
    EXPECT_EQ(index.parses, 0);
    EXPECT_TRUE(merged(a, "a.jpg").is_null(prop::rating));
    // Left unread, the sidecar still counts as a listed file.
    EXPECT_EQ(file_names(a).count("a.xmp"), 1u);
}

TEST_F(Assembler, ScanResultTakesThumbnailAndSubtitleSidecars)
{
    dir.write("MVI_1.MOV", "movie");
    // The .THM holds a real JPEG picture, so it can be decoded to a thumbnail and also brings
    // metadata such as the city.
    dir.write("MVI_1.THM", test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/latin1.jpg"));
    dir.write("mvi_1.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    const te::item_assembler a(index, folder(), false);

    prop::set scanned;
    // Set before the merge, to show that values the scan already found are kept.
    scanned.set_pair(prop::dimensions, 1920, 1080);
    pix::image thumbnail;
    bool loaded = false;
    a.merge_scan_result(at("MVI_1.MOV"), scanned, thumbnail, loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(thumbnail.is_complete());
    EXPECT_EQ(thumbnail.width(), 32u);
    EXPECT_STREQ(scanned.get_text(prop::thumbnail, ""), "MVI_1.THM");
    EXPECT_STREQ(scanned.get_text(prop::subtitles, ""), "mvi_1.srt");
    EXPECT_FALSE(scanned.is_null(prop::last_thumbnail_load));
    EXPECT_STREQ(scanned.get_text(prop::city, ""), "Z\xc3\xbcrich");  // the sidecar's values fill gaps ...
    EXPECT_EQ(scanned.get_pair(prop::dimensions, {0, 0}), std::make_pair(1920, 1080));  // ... and replace none
    // The size is that of the movie itself, the five bytes of "movie", not that of a sidecar.
    EXPECT_EQ(scanned.get_size(), 5u);

    // Loaded already and not changed since: not read again.
    pix::image again;
    // `scanned` now carries the last_thumbnail_load of the first merge, which makes the second one
    // skip the file. The new image and flag must stay as they are.
    bool reloaded = false;
    a.merge_scan_result(at("MVI_1.MOV"), scanned, again, reloaded);
    EXPECT_FALSE(reloaded);
    EXPECT_FALSE(again.is_complete());
}

}  // namespace
