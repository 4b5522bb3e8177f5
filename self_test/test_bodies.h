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

// Image operation and cloud listing tests
// (self_test/image_operation_tests.cpp).
void test_parse_facebook_json();
void test_resize();
void test_rotate_lossless();
// These two fail so far: a copy of "Test.jpg" saved turned a
// quarter reads its latitude as 50.08800 (the sample's 50.08805 is rounded
// on the way), and a turn by 133 degrees is cropped to the largest upright
// rectangle inside the picture (324 x 216) instead of keeping 576 x 384.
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
