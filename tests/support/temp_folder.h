// tests/support/temp_folder.h: a private scratch folder for one test.
// Created empty under $TMPDIR (or /tmp) and removed with everything in it when
// the object goes away, so tests run in any order and leave nothing behind.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    // The folder's absolute path, without a trailing '/'.
    const std::string& path() const { return m_path; }

    // `path()` + "/" + `name`.
    std::string operator/(std::string_view name) const;

    // Writes `bytes` to `name` inside the folder (creating parent folders) and
    // returns its full path. Throws std::runtime_error when it cannot.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string m_path;
};

// The whole content of a file; throws std::runtime_error when unreadable.
std::string read_file(const std::string& path);

// The folder of committed sample files (tests/fixtures), without a trailing
// '/'. Kept out of the compile flags of the suites, so that a checkout in
// another folder compiles them to the same objects.
const std::string& fixtures_dir();

}  // namespace test_support

#define TSV_FIXTURES_DIR (::test_support::fixtures_dir())

namespace test_support {

}  // namespace test_support
