// self_test/index_tests.cpp: the self-tests of the metadata cache end to
// end: indexing the test data folder, storing and reading back thumbnails
// and web-service answers, and when an item's thumbnail must be made
// again (a new item, a changed file, a changed cloud entry; the time of the
// last load surviving a copy and a database close and reopen).
#include "self_test/test_bodies.h"

#include "catalogue/cloud_item_info.h"
#include "catalogue/file_item.h"
#include "catalogue/item_loader.h"
#include "catalogue/load_item_thumbnail.h"
#include "catalogue/search.h"
#include "foundation/date.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"
#include "self_test/sample_index.h"
#include "self_test/test_doubles.h"
#include "self_test/windows_paths.h"

#include <cstring>
#include <memory>
#include <string>

namespace te {
namespace index_tests {

// The photographer of the sample "Gherkin.CR2" (its Artist, and its
// Copyright after the copyright sign).
constexpr char gherkin_photographer[] = "Anders Lund";

date_t utc_day(int year, int month, int day)
{
    // from_civil's result is dereferenced unchecked, so the arguments must form a real calendar
    // date.
    return *date_t::from_civil(civil_time{year, month, day, 0, 0, 0, 0});
}

// The three days of these tests.
date_t t1() { return utc_day(1972, 5, 25); }
// The tests use t1 as the starting date, t2 as the date of a changed file or cloud entry, and t3
// as a later thumbnail load.
date_t t2() { return utc_day(1972, 5, 26); }
date_t t3() { return utc_day(1972, 5, 27); }

// LastThumbnailLoad, FileName "test.jpg" and Created as a thumbnail load
// leaves them.
prop::set loaded_thumbnail_properties(date_t last_load, date_t created)
{
    prop::set properties;
    properties.set_date(prop::last_thumbnail_load, last_load);
    // The same file name as in sample_listing, so these properties fit the item made from that
    // listing.
    properties.set_string(prop::file_name, "test.jpg");
    properties.set_date(prop::created, created);
    return properties;
}

// The sample cloud entry: account "*google", id "123456".
cloud_item_info sample_cloud_entry(const prop::set& properties)
{
    cloud_item_info info;
    info.account_id = "*google";
    info.id = "123456";
    info.properties = properties;
    return info;
}

std::shared_ptr<file_item> sample_cloud_item(const prop::set& properties)
{
    // The new item has properties but no thumbnail yet, even if the properties carry a
    // LastThumbnailLoad.
    return std::make_shared<file_item>(sample_cloud_entry(properties));
}

// A listing record of "c:\temp\test.jpg" written at `when`; the file need
// not exist.
listed_file sample_listing(date_t when)
{
    listed_file file;
    file.path = file_path(linux_path("c:\\temp\\test.jpg"));
    // Both times come from `when`, so listing the same path again with another day looks like a
    // changed file.
    file.created = when;
    file.modified = when;
    return file;
}

std::shared_ptr<file_item> sample_local_item()
{
    return std::make_shared<file_item>(sample_listing(t1()));
}

// A small PNG picture for the items of these tests: the sample "cube.png".
pix::image sample_thumbnail()
{
    pix::codecs reader;
    prop::set ignored;
    auto picture = reader.load_image(sample_path("cube.png"), ignored);
    if (!picture)
        throw self_test_failure(std::string("Test - sample thumbnail: cube.png cannot be read: ") + picture.text());
    // The picture is moved out of the result, which is not used again; the properties read with it
    // are dropped.
    return std::move(*picture);
}

item_row_key key_of(const file_item& item)
{
    // The key is worked out from the item's present fields, so ask for it after the load that
    // fills them.
    return stored_key_of(item.origin, item.name, item.modified, item.size, item.properties);
}

// The same picture format, and the same pixels once decoded.
void should_equal_thumbnails(const pix::image& expected, const pix::image& actual, const std::string& subject)
{
    // The format is compared before decoding, because two formats could decode to the same pixels
    // and hide a picture that was stored in another one.
    should_equal_int(static_cast<int>(expected.format()), static_cast<int>(actual.format()), subject + " type");
    pix::codecs reader;
    const pix::surface a = reader.image_to_surface(expected);
    const pix::surface b = reader.image_to_surface(actual);
    // Both surfaces must have decoded before their sizes and rows mean anything.
    should_equal_bool(true, a.is_valid() && b.is_valid(), subject + " decodes", "Test");
    should_equal_int(a.width, b.width, subject + " width");
    should_equal_int(a.height, b.height, subject + " height");
    bool same = true;
    // Compares row by row, four bytes to a pixel, so any padding between rows is left out. Both
    // surfaces are read by the width and height of `a`, which is why the sizes are checked first.
    // The loop ends at the first row that differs.
    for (int y = 0; y < a.height && same; ++y)
        same = std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 4) == 0;
    should_equal_bool(true, same, subject, "Test");
}

// The properties of the file at `path` as a thumbnail load gives them (and
// stores them in `index`).
prop::set loaded_item_properties(item_index_state& index, const file_path& path)
{
    pix::codecs reader;
    const std::shared_ptr<file_item> item = load_item_thumbnail(path, index, reader);
    // A null item means the file could not be loaded; the failure names the path, so it is not
    // mistaken for a wrong property.
    if (!item)
        throw self_test_failure(std::string("Test - " + path.str() + " cannot be read"));
    return item->properties;
}

}  // namespace index_tests

using namespace index_tests;

// Indexes the sample folders into a fresh catalogue and checks the number of stored rows, then
// loads two samples through the same index and checks their metadata: a JPEG against the expected
// table and a raw photo by a few chosen fields.
void test_index()
{
    scratch_catalogue run(".db");
    null_async_strategy environment;
    {
        // The loader lives only in this block, so it is gone before the index is counted and used
        // again below.
        item_loader loader(run.index, environment, 1);
        loader.index_folders(sample_index_folders(), nullptr, 0);
        (void)loader.scan_pending(nullptr, 0);
        // Database writes are queued, so they are flushed before the result is checked.
        run.db.flush_writes();
    }
    // The expected number belongs to the present sample set; adding or removing samples means
    // changing sample_stored_rows too.
    should_equal_int(sample_stored_rows, static_cast<int>(run.index.stored_count()), "cached item count");

    should_have_property_table(test_jpg_expected, loaded_item_properties(run.index, sample_path("Test.jpg")));

    const prop::set gherkin = loaded_item_properties(run.index, sample_path("Gherkin.CR2"));
    should_equal("Canon", gherkin.text(prop::camera_manufacturer, false), prop::camera_manufacturer->name);
    should_equal("United Kingdom", gherkin.text(prop::country, false), prop::country->name);
    should_have_property("\xc2\xa9 " + std::string(gherkin_photographer), gherkin, prop::copyright);
    should_have_property(gherkin_photographer, gherkin, prop::artist);
}

// Stores a thumbnail by loading a sample, reads it back by key and compares the pixels, then gives
// that stored picture to a cloud item and writes the item through the index.
void test_store_thumbnails()
{
    scratch_catalogue run(".jpg");
    pix::codecs reader;
    const std::shared_ptr<file_item> local = load_item_thumbnail(sample_path("Test.jpg"), run.index, reader);
    if (!local)
        throw self_test_failure(std::string("Test - Test.jpg cannot be read"));
    // load_item_thumbnail leaves its row to the queued writes; without the flush the read below
    // could come too early.
    run.db.flush_writes();
    const pix::image stored = run.db.load_thumbnail(key_of(*local));
    should_equal_thumbnails(local->thumbnail, stored, "local loaded thumb");

    prop::set properties = loaded_thumbnail_properties(t1(), t1());
    const std::shared_ptr<file_item> cloud = sample_cloud_item(properties);
    properties.set_date(prop::last_thumbnail_load, date_t::now());
    // The cloud item receives the picture read back from the database, not the one first loaded,
    // so it has been through the store once already.
    cloud->set_thumbnail(stored, cloud->modified);
    cloud->set_properties(properties);
    run.index.update_item(*cloud);
    run.db.flush_writes();

    should_equal_thumbnails(cloud->thumbnail, run.db.load_thumbnail(key_of(*local)), "cloud item stored");
}

void test_store_webservice_results()
{
    scratch_catalogue run(".jpg");
    // The run of blanks shows that the key is used as it stands, without trimming or folding.
    const std::string key = "key   xxxxxxxxxx";
    const std::string paragraph(sample_paragraph());
    run.db.write_web_cache(key, paragraph);
    // No flush comes between the write and this read, unlike in the thumbnail tests: the answer
    // just written must be readable at once.
    should_equal(paragraph, run.db.read_web_cache(key), "web_service_cache");
}

// Takes a local and a cloud item through the same three states: new without a thumbnail, loaded,
// and changed at the source. Only the loaded state may answer that no thumbnail is needed.
void test_not_reload_thumb_when_valid()
{
    const pix::image thumbnail = sample_thumbnail();

    const std::shared_ptr<file_item> local = sample_local_item();
    should_equal_bool(true, local->needs_thumbnail(), "should load by default", "Test");
    // The thumbnail is stored with the item's own modified time, so picture and file agree until a
    // listing brings another time.
    local->set_thumbnail(thumbnail, local->modified);
    local->set_properties(loaded_thumbnail_properties(t1(), t1()));
    should_equal_bool(false, local->needs_thumbnail(), "should not load if thumb", "Test");
    // The same path listed a day later, t2 instead of t1, makes the thumbnail out of date.
    local->assign_listed_file(sample_listing(t2()));
    should_equal_bool(true, local->needs_thumbnail(), "should if date changes", "Test");

    prop::set properties = loaded_thumbnail_properties(t1(), t1());
    const std::shared_ptr<file_item> cloud = sample_cloud_item(properties);
    should_equal_bool(true, cloud->needs_thumbnail(), "should load by default", "Test");
    cloud->set_thumbnail(thumbnail, cloud->modified);
    properties.set_date(prop::last_thumbnail_load, t1());
    cloud->set_properties(properties);
    should_equal_bool(false, cloud->needs_thumbnail(), "should not load if thumb", "Test");
    properties.set_date(prop::created, t2());
    // Account and id stay the same and only Created moves from t1 to t2, so the entry counts as
    // changed, not as another item.
    cloud->assign_cloud_item(sample_cloud_entry(properties));
    should_equal_bool(true, cloud->needs_thumbnail(), "should if date changes", "Test");
}

void test_copy_preserve_properties()
{
    prop::set scanned;
    scanned.set_date(prop::last_thumbnail_load, date_t::now());
    prop::set kept;
    for (const prop::key_val& entry : scanned) {
        // Only keys marked as preserved are carried over. LastThumbnailLoad has to be one of them;
        // if it were lost in a copy, the time of the last load would be forgotten.
        if (entry.key->is_preserved())
            kept.insert(entry);
    }
    should_equal_bool(false, kept.is_null(prop::last_thumbnail_load), "should copy last_thumbnail_load", "Test");
}

// Writes a local and a cloud item twice each, first without and then with LastThumbnailLoad,
// closes the database, opens the same file again and checks that the items found still have the
// value.
void test_reload_thumb_scan_prop()
{
    const file_path scratch = make_scratch_file(".jpg");
    {
        // Both catalogues use this one scratch path. The inner block closes the first before the
        // second opens the file, so the check reads what reached the disk.
        scratch_catalogue run(scratch);
        const std::shared_ptr<file_item> local = sample_local_item();
        prop::set local_properties = loaded_thumbnail_properties(t1(), t1());
        run.index.update_item(*local);
        run.db.flush_writes();
        local_properties.set_date(prop::last_thumbnail_load, t1());
        local->set_properties(local_properties);
        // The second write for the same item has to update the stored row with the new property,
        // and the flush between the two keeps them from being merged into a single write.
        run.index.update_item(*local);
        run.db.flush_writes();

        prop::set cloud_properties;
        cloud_properties.set_string(prop::file_name, "cloud.jpg");
        // The same Created day as the local item, so the one query below is meant for both.
        cloud_properties.set_date(prop::created, t1());
        cloud_properties.set_string(prop::cloud_account_id, "*google");
        cloud_properties.set_string(prop::id, "123456");
        const std::shared_ptr<file_item> cloud = sample_cloud_item(cloud_properties);
        run.index.update_item(*cloud);
        run.db.flush_writes();
        // A different day from the local item's t1, set only after the first cloud write has been
        // flushed.
        cloud_properties.set_date(prop::last_thumbnail_load, t3());
        cloud->set_properties(cloud_properties);
        run.index.update_item(*cloud);
        run.db.flush_writes();
    }

    scratch_catalogue reopened(scratch);
    prop::set created;
    created.set_date(prop::created, t1());
    search_t query;
    // The set holds just the Created entry, so its first element is the whole condition of the
    // query: Created equal to t1.
    query.add_property(*created.begin());
    const te::index_folders none;
    query_inputs inputs;
    // The inputs keep only a pointer, so the empty folder list must live until the query has run.
    inputs.folders = &none;
    const item_set found = reopened.index.query_items(query, inputs).apply();
    for (const std::shared_ptr<file_item>& item : found.files)
        should_equal_bool(false, item->properties.is_null(prop::last_thumbnail_load), "thumbnail load present",
                          "Test");
}

}  // namespace te
