/*
 * Supplies the self-tests as pairs of name and body, handed to the caller's function in one fixed
 * sequence: reading, then updating, then matching. Bodies without arguments go in as plain
 * functions, while those run over several samples, extensions or queries are wrapped in lambdas
 * that hold their arguments. No body runs here; the receiver may keep the pairs and call them
 * later, so whatever a lambda captures has to outlive the registration.
 */
#include "self_test/test_catalogue.h"

#include "self_test/test_bodies.h"

#include <string>

namespace te {
namespace {

// One query and the number of items it has to find, small enough to be copied whole into a test's
// lambda.
struct search_count {
    // Points at a string literal, so copies of the row stay valid for the whole program.
    const char* query;
    int expected;
};

// The counts of the "Should search" entries, in their order. The sample
// set (tests/fixtures/self-test/make-samples) is made so that they hold;
// its manifest says which sample serves which count.
const search_count search_counts[] = {
    {"14/09/2012", 5},      {"Created:14/09/2012", 5}, {"25/05/2010", 0},         {"2010-5-25", 0},
    {"Created:25/05/2010", 0}, {"15/11/2009", 1},      {"key1", 4},               {"Tag:key1", 4},
    {"Tag:dog Tag:london", 1}, {"not_exist", 0},       {"Tag:not_exist", 0},      {"Megapixels:2 dog", 1},
    {"Megapixels:2", 2},    {"Megapixels:0.7", 4},     {"~Megapixels:2", 2},      {"Aperture:f/5", 1},
    {"f/5", 1},             {"f/1.8", 0},              {"f/4.0", 0},              {"f/6.3", 5},
    {"ExposureTime:1/6s", 1}, {"1/6s", 1},             {"1/100s", 5},             {"1/1000s", 0},
    {"1:26", 1},            {"3:24", 1},               {"7:77", 0},               {"10:00", 0},
    {"2.1mb", 1},           {"5.1mb", 2},              {"1gb", 0},                {"~1mb", 0},
    {"key1", 4},            {"dog london", 1},         {"prague", 5},             {"ipad", 1},
    {"48kHz", 2},           {"~44kHz", 4},             {"tag:dog tag:london", 1}, {"dog london", 1},
    {"dog or london", 3},   {"Rock", 3},               {"Canon", 10},             {"nikon d100", 1},
};
// Each row becomes one test, repeated queries included: "key1" and "dog london" stand here twice
// and count twice. Adding or removing a row means changing this 44 and also self_test_count in the
// header, which is the sum of the three groups: 36 reading, 28 update and 71 matching tests make
// 135.
static_assert(std::size(search_counts) == 44);

// The reading, converting, editing and saving checks.
void register_reading_tests(const add_test_fn& add)
{
    add("Should add tags jpg", test_add_tags_jpg);
    add("Should calc HMAC SHA1", test_calc_hmac_sha1);
    add("Should calc Hashes", test_calc_hashes);
    add("Should convert date to property", test_convert_date_to_property);
    // With its leading z this name sorts behind the others, which begin with "Should", once
    // test_order has taken over; a failure still lifts it above the tests that passed. Until then
    // it stands fifth, where it is registered.
    add("z Should convert raw to jpeg", test_convert_raw_to_jpeg);
    add("Should convert Utf8", test_convert_utf8);
    add("Should handle international characters", test_handle_international_characters);
    add("Should index", test_index);
    add("Should load Avi", test_load_avi);
    add("Should load cover art", test_load_cover_art);
    // Six tests of one body. The pointer is captured by value and leads to a literal, so it is
    // still good when the body runs long after the loop has ended.
    for (const char* sample : {"Byzantium.avi", "Colorblind.mp3", "Gherkin.CR2", "Test.jpg", "gizmo.mp4", "cherrys.psd"}) {
        add(std::string("Should load metadata from ") + sample, [sample] { test_load_metadata_from(sample); });
    }
    add("Should load Mov", test_load_mov);
    add("Should load Mov Gps", test_load_mov_gps);
    add("Should load Mp3", test_load_mp3);
    add("Should load Mp4", test_load_mp4);
    add("Should load Raw", test_load_raw);
    add("Should merge Xmp sidecar", test_merge_xmp_sidecar);
    add("Should parse facebook Json", test_parse_facebook_json);
    add("Should parse searches", test_parse_searches);
    add("Should read Metadata", test_read_metadata);
    add("Should read Xmp Sidecar", test_read_xmp_sidecar);
    add("Should resize", test_resize);
    add("Should rotate", test_rotate);
    add("Should rotate 133", test_rotate_133);
    add("Should rotate Lossless", test_rotate_lossless);
    // The flag says whether date, title and comment have to survive the save; of these four
    // formats, GIF alone is excused from that.
    add("Should save .gif", [] { test_save_as(".gif", false); });
    add("Should save .jpg", [] { test_save_as(".jpg", true); });
    add("Should save .png", [] { test_save_as(".png", true); });
    add("Should save .tiff", [] { test_save_as(".tiff", true); });
    add("Should store thumbnails", test_store_thumbnails);
    add("Should store webservice results", test_store_webservice_results);
}

// The checks that update files, settings and searches.
void register_update_tests(const add_test_fn& add)
{
    // Eleven tests named after their sample: "Test.jpg" gives "Should update Test.jpg". The name
    // starts as a std::string because two character pointers cannot be added.
    for (const char* sample : {"Byzantium.avi", "Colorblind.mp3", "IMG_0096.JPG", "StPauls.MOV", "Test.jpg",
                               "engine.png", "gizmo.mp4", "ipod.mov", "jello.tif", "cherrys.psd", "tuesday.gif"})
        add(std::string("Should update ") + sample, [sample] { test_update_file(sample); });
    add("Should update gps in exif", test_update_gps_in_exif);
    add("Should not overwrite gps", test_not_overwrite_gps);
    add("Should update XMP", test_update_xmp);
    add("Should update Mp4", test_update_mp4);
    add("Should update Mp3", test_update_mp3);
    add("Should update Xmp Sidecar", test_update_xmp_sidecar);
    add("Should Encrypt Password", test_encrypt_password);
    add("Should persist strings in registry", test_persist_strings_in_registry);
    add("Should parse selector", test_parse_selector);
    add("Should select files", test_select_files);
    add("Should parse search", test_parse_search);
    add("Should parse search input", test_parse_search_input);
    add("Should parent", test_parent);
    add("Should format search", test_format_search);
    add("Should measure text consistently", test_measure_text_consistently);
    add("Should scan info from title", test_scan_info_from_title);
    add("Should Select Correctly", test_select_correctly);
}

// The matching, searching, duplicate, rename, crash and robustness checks.
void register_matching_tests(const add_test_fn& add)
{
    add("Should Match SideCars", test_match_sidecars);
    add("Should match", test_match);
    // Entries of the same name stay separate tests, since the runner keeps them in a plain list
    // and not by name; each lambda carries its own date and query.
    add("Should match", [] { test_match_created(2012, 9, 14, "14/09/2012"); });
    add("Should match", [] { test_match_created(2012, 1, 14, "2012"); });
    add("Should match", [] { test_match_created(2012, 1, 14, "2012|2013"); });
    add("Should match", [] { test_match_tag("ant", "happy or ant"); });
    // This entry and the next pair the choices of one query: April with 2013, the first of each
    // group, then June with 2015, the second of each, so both sides of each "or" are needed.
    add("Should match", [] { test_match_created(2013, 4, 22, "(April or June) (2013 or 2015)"); });
    add("Should match", [] { test_match_created(2015, 6, 7, "(April or June) (2013 or 2015)"); });
    // Capturing row copies the struct although the loop variable is a reference, so the test holds
    // its own query pointer and count.
    for (const search_count& row : search_counts)
        add("Should search", [row] { test_search_count(row.query, row.expected); });
    add("Should hash image", test_hash_image);
    add("Should hash thumb", test_hash_thumb);
    add("Should detect duplicates", test_detect_duplicates);
    add("Should trim strings", test_trim_strings);
    add("Should find Location", test_find_location);
    add("Should Rename", test_rename);
    add("Should not overwrite during rename", test_not_overwrite_during_rename);
    add("Should record crashes", test_record_crashes);
    add("Should detect original path", test_detect_original_path);
    add("Should not reload thumb when valid", test_not_reload_thumb_when_valid);
    add("Should reload thumb scan prop", test_reload_thumb_scan_prop);
    add("Should copy preserve properties", test_copy_preserve_properties);
    add("Should compare images", test_compare_images);
    add("Should Find Closest Location", test_find_closest_location);
    add("Should not crash on JPEG", [] { test_not_crash_on_image("small.jpg"); });
    add("Should not crash on GIF", [] { test_not_crash_on_image("tuesday.gif"); });
    add("Should not crash on TIFF", [] { test_not_crash_on_image("small.tif"); });
    add("Should not crash on PNG", [] { test_not_crash_on_image("cube.png"); });
    add("Should not crash on MP3", test_not_crash_on_audio);
}

}  // namespace

void register_self_tests(const add_test_fn& add)
{
    // In the order the "Run tests" view lists them.
    register_reading_tests(add);
    register_update_tests(add);
    register_matching_tests(add);
}

}  // namespace te
