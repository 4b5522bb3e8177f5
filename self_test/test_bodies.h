// self_test/test_bodies.h: the bodies of the self-tests, one function per
// test (self_test/test_catalogue.cpp registers them under their names).
// Each takes no arguments, returns nothing and fails by throwing the text
// of a check (self_test/assertions.h). They run on the worker of a run.
#pragma once

namespace te {

// Text, digest, cipher and settings-store tests (self_test/text_tests.cpp).
void test_calc_hmac_sha1();
void test_calc_hashes();
void test_convert_utf8();
void test_encrypt_password();
void test_persist_strings_in_registry();
void test_trim_strings();
void test_measure_text_consistently();
void test_scan_info_from_title();

// Date tests, under the day-first locale en_GB (self_test/date_tests.cpp).
void test_parse_searches();
void test_convert_date_to_property();

// Metadata reading tests (self_test/metadata_reading_tests.cpp).
void test_read_metadata();
void test_read_xmp_sidecar();
// Every property codecs::scan_metadata finds in the sample `name` is found
// with the same text by codecs::thumbnail and codecs::load_image.
void test_load_metadata_from(const char* name);

// Metadata writing tests (self_test/metadata_writing_tests.cpp). Not
// registered yet, as they fail: "Should update gps in exif", "Should not
// overwrite gps", "Should handle international characters" and "Should
// update Test.jpg": the XMP writer puts a JPEG's packet in place without
// bringing its IPTC and EXIF in line, so places, descriptions and removed
// tags do not reach those blocks (and a removed tag is read back from IPTC).
void test_add_tags_jpg();
void test_handle_international_characters();
// "Test.jpg" saved as `extension`; its dimensions, and unless the format
// drops them (`keeps_metadata` false) its date, title and comment, stay.
void test_save_as(const char* extension, bool keeps_metadata);
// Tags, texts, rating, then a place written into copies of the sample
// `name`, then a tag removed: each reads back, the media facts unchanged.
void test_update_file(const char* name);
void test_update_gps_in_exif();
void test_not_overwrite_gps();
void test_update_xmp();

// Music tests (self_test/music_tests.cpp).
void test_load_mp3();
void test_load_cover_art();
void test_update_mp3();

// Video tests (self_test/video_tests.cpp).
void test_load_mp4();
void test_load_mov();
void test_load_mov_gps();
void test_load_avi();
void test_update_mp4();

// Camera raw tests (self_test/raw_tests.cpp).
void test_load_raw();
void test_merge_xmp_sidecar();
void test_convert_raw_to_jpeg();
void test_update_xmp_sidecar();

// Place tests (self_test/place_tests.cpp), over the program's place table.
void test_find_closest_location();
void test_find_location();

// Image operation and cloud listing tests
// (self_test/image_operation_tests.cpp).
void test_parse_facebook_json();
void test_resize();
void test_rotate_lossless();
void test_rotate();
void test_rotate_133();

// Selector and path tests (self_test/selector_tests.cpp).
void test_parse_selector();
void test_parent();
void test_detect_original_path();

// Selector listing, selection and sidecar tests
// (self_test/selection_tests.cpp).
void test_select_files();
void test_parse_search_input();
void test_select_correctly();
void test_match_sidecars();

// Index, cache and thumbnail-reload tests (self_test/index_tests.cpp).
void test_index();
void test_store_thumbnails();
void test_store_webservice_results();
void test_not_reload_thumb_when_valid();
void test_reload_thumb_scan_prop();
void test_copy_preserve_properties();

// Search language and matching tests (self_test/search_tests.cpp).
void test_parse_search();
void test_format_search();
void test_match();
// A base set (FileName, Tag, Duration, Modified) with one more value,
// Created on a day (UTC) or a Tag: `query` matches it, and not the base.
void test_match_created(int year, int month, int day, const char* query);
void test_match_tag(const char* tag, const char* query);
// `query` finds `expected` items in the indexed test data folder.
void test_search_count(const char* query, int expected);

// Image signature, duplicate and comparison tests
// (self_test/signature_tests.cpp).
void test_hash_image();
void test_hash_thumb();
void test_detect_duplicates();
void test_compare_images();

// The crash list (self_test/crash_record_tests.cpp).
void test_record_crashes();

// Rename tests (self_test/rename_tests.cpp).
void test_rename();
void test_not_overwrite_during_rename();

// Robustness tests (self_test/robustness_tests.cpp): the sample `name`
// with each byte set to 255 in turn never stops the photo scanner.
void test_not_crash_on_image(const char* name);
// The same for "colorblind.mp3" and the ID3 reader.
void test_not_crash_on_audio();

}  // namespace te
