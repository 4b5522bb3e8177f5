// self_test/crash_record_tests.cpp: the self-test of the list of files that
// crashed the program: a file whose reading finished is never recorded, one
// still being read when the crash handler writes the list is known to every
// list loaded afterwards.
#include "self_test/test_bodies.h"

#include "foundation/crash_file_list.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"
#include "shell/crash_handler.h"

#include <string>

namespace te {
namespace {

bool crash_known(const file_path& list_file, const file_path& sample)
{
    crash_file_list list;
    list.load(list_file);
    return list.contains(sample);
}

}  // namespace

void test_record_crashes()
{
    const file_path list_file = make_scratch_file(".jpg");
    const std::string list_text = list_file.str();
    for (const char* name : {"Test.jpg", "Test90.jpg", "Small.jpg", "Lossless0.jpg"}) {
        const file_path sample = sample_path(name);
        should_equal_bool(false, crash_known(list_file, sample), "is_known_crash_file", "Test");
        {
            crash_file_list list;
            list.load(list_file);
            { const crash_file_list::scope reading(list, sample); }
            append_files_in_progress(list, list_text.c_str());
        }
        should_equal_bool(false, crash_known(list_file, sample), "is_known_crash_file", "Test");
        {
            crash_file_list list;
            list.load(list_file);
            const crash_file_list::scope reading(list, sample);
            append_files_in_progress(list, list_text.c_str());
        }
        should_equal_bool(true, crash_known(list_file, sample), "is_known_crash_file", "Test");
    }
}

}  // namespace te
