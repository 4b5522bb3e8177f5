// tests/support/temp_folder.cpp: scratch folders for tests.
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace test_support {

// Makes a uniquely named folder on disk, builds paths and writes files beneath it, and deletes the
// whole tree on destruction. The constructor fixes m_path, on which the other members rely; two
// free functions read files and locate the fixtures.
temp_folder::temp_folder()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The six X's must stay last: mkdtemp overwrites them in
    // place, so `pattern` then holds the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tsv-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    m_path = pattern;
}

temp_folder::~temp_folder()
{
    // With an error code, remove_all reports failure without throwing a filesystem error out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

const std::string& fixtures_dir()
{
    static const std::string folder = TSV_FIXTURES_FOLDER;
    return folder;
}

std::string temp_folder::operator/(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

std::string temp_folder::write(std::string_view name, std::string_view bytes) const
{
    const std::filesystem::path full = *this / name;
    // For "a/b.jpg" this makes "a" first, since ofstream creates no folders.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full.string());
    return full.string();
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // The stream buffer copies in bulk, where an iterator takes each byte
    // through code this build leaves unoptimised.
    std::ostringstream bytes;
    // An empty file sets failbit on `bytes` here, yet str() still returns an empty string.
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

}  // namespace test_support
