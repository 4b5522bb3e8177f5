// The self-tests that need no sample files pass here too, so that a fault in
// them shows up in the suites and not only in the self-test run; and the
// Windows paths of the self-tests take their Linux form.
#include "self_test/test_bodies.h"

#include "self_test/fixtures.h"
#include "self_test/test_runner.h"
#include "self_test/windows_paths.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

namespace {

TEST(SelfTestTextBodies, EveryBodyPasses)
{
    const std::pair<const char*, void (*)()> bodies[] = {
        {"hmac", te::test_calc_hmac_sha1},
        {"hashes", te::test_calc_hashes},
        {"utf8", te::test_convert_utf8},
        {"cipher", te::test_encrypt_password},
        {"registry", te::test_persist_strings_in_registry},
        {"trim", te::test_trim_strings},
        {"measure", te::test_measure_text_consistently},
        {"title", te::test_scan_info_from_title},
        {"selector", te::test_parse_selector},
        {"parent", te::test_parent},
        {"original", te::test_detect_original_path},
    };
    for (const auto& [what, body] : bodies) {
        const te::body_run outcome = te::run_test_body(body);
        EXPECT_EQ(outcome.state, te::test_success) << what << ": " << outcome.message;
    }
    te::delete_scratch_files();
}

TEST(SelfTestWindowsPaths, DrivesAndKnownFoldersTakeTheirLinuxForm)
{
    const std::string temp = platform::run_temp_folder();
    const std::pair<const char*, std::string> cases[] = {
        {"c:\\", "/"},
        {"c:\\**\\", "/**/"},
        {"c:/**/", "/**/"},
        {"c:\\windows", "/usr"},
        {"c:\\windows circle", "/usr circle"},
        {"c:\\temp\\test.original.jpg", temp + "/test.original.jpg"},
        {"/already/linux", "/already/linux"},
    };
    for (const auto& [windows, linux_form] : cases)
        EXPECT_EQ(te::linux_path(windows), linux_form) << windows;
}

}  // namespace
