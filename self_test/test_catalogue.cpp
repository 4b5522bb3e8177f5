#include "self_test/test_catalogue.h"

#include "self_test/test_bodies.h"

#include <string>

namespace te {

void register_self_tests(const add_test_fn& add)
{
    add("Should calc HMAC SHA1", test_calc_hmac_sha1);
    add("Should calc Hashes", test_calc_hashes);
    add("Should convert date to property", test_convert_date_to_property);
    add("Should convert Utf8", test_convert_utf8);
    add("Should parse facebook Json", test_parse_facebook_json);
    add("Should parse searches", test_parse_searches);
    add("Should read Metadata", test_read_metadata);
    add("Should read Xmp Sidecar", test_read_xmp_sidecar);
    add("Should resize", test_resize);
    add("Should rotate Lossless", test_rotate_lossless);
    add("Should store thumbnails", test_store_thumbnails);
    add("Should store webservice results", test_store_webservice_results);
    add("Should Encrypt Password", test_encrypt_password);
    add("Should persist strings in registry", test_persist_strings_in_registry);
    add("Should parse selector", test_parse_selector);
    add("Should parse search", test_parse_search);
    add("Should parse search input", test_parse_search_input);
    add("Should parent", test_parent);
    add("Should format search", test_format_search);
    add("Should measure text consistently", test_measure_text_consistently);
    add("Should scan info from title", test_scan_info_from_title);
    add("Should match", test_match);
    add("Should match", [] { test_match_created(2012, 9, 14, "14/09/2012"); });
    add("Should match", [] { test_match_created(2012, 1, 14, "2012"); });
    add("Should match", [] { test_match_created(2012, 1, 14, "2012|2013"); });
    add("Should match", [] { test_match_tag("ant", "happy or ant"); });
    add("Should match", [] { test_match_created(2013, 4, 22, "(April or June) (2013 or 2015)"); });
    add("Should match", [] { test_match_created(2015, 6, 7, "(April or June) (2013 or 2015)"); });
    add("Should hash thumb", test_hash_thumb);
    add("Should trim strings", test_trim_strings);
    add("Should Rename", test_rename);
    add("Should not overwrite during rename", test_not_overwrite_during_rename);
    add("Should record crashes", test_record_crashes);
    add("Should detect original path", test_detect_original_path);
    add("Should not reload thumb when valid", test_not_reload_thumb_when_valid);
    add("Should reload thumb scan prop", test_reload_thumb_scan_prop);
    add("Should copy preserve properties", test_copy_preserve_properties);
    add("Should compare images", test_compare_images);
    add("Should not crash on JPEG", [] { test_not_crash_on_image("small.jpg"); });
    add("Should not crash on GIF", [] { test_not_crash_on_image("tuesday.gif"); });
    add("Should not crash on TIFF", [] { test_not_crash_on_image("small.tif"); });
    add("Should not crash on PNG", [] { test_not_crash_on_image("cube.png"); });
    add("Should not crash on MP3", test_not_crash_on_audio);
    add("Should add tags jpg", test_add_tags_jpg);
    add("z Should convert raw to jpeg", test_convert_raw_to_jpeg);
    add("Should load Avi", test_load_avi);
    add("Should load cover art", test_load_cover_art);
    for (const char* name : {"Byzantium.avi", "Colorblind.mp3", "Gherkin.CR2", "Test.jpg", "gizmo.mp4", "cherrys.psd"})
        add(std::string("Should load metadata from ") + name, [name] { test_load_metadata_from(name); });
    add("Should load Mov", test_load_mov);
    add("Should load Mov Gps", test_load_mov_gps);
    add("Should load Mp3", test_load_mp3);
    add("Should load Mp4", test_load_mp4);
    add("Should load Raw", test_load_raw);
    add("Should merge Xmp sidecar", test_merge_xmp_sidecar);
    add("Should rotate", test_rotate);
    add("Should rotate 133", test_rotate_133);
    add("Should save .gif", [] { test_save_as(".gif", false); });
    add("Should save .jpg", [] { test_save_as(".jpg", true); });
    add("Should save .png", [] { test_save_as(".png", true); });
    add("Should save .tiff", [] { test_save_as(".tiff", true); });
    for (const char* name : {"Byzantium.avi", "Colorblind.mp3", "IMG_0096.JPG", "StPauls.MOV", "engine.png",
                             "gizmo.mp4", "ipod.mov", "jello.tif", "cherrys.psd", "tuesday.gif"})
        add(std::string("Should update ") + name, [name] { test_update_file(name); });
    add("Should update XMP", test_update_xmp);
    add("Should update Mp4", test_update_mp4);
    add("Should update Mp3", test_update_mp3);
    add("Should update Xmp Sidecar", test_update_xmp_sidecar);
    add("Should find Location", test_find_location);
    add("Should Find Closest Location", test_find_closest_location);
}

}  // namespace te
