// tests/media/failing_reads_test.cpp: every registered reader over every
// sample file while the file fails or shrinks after each possible byte count.
// A reader must end quietly, whatever read fails: no empty optional read, no
// out-of-range access (the sanitizers and _GLIBCXX_ASSERTIONS watch).
//
// Byte counts at which no read the reader makes changes its answer are
// skipped (failing_source::next_limit): there the reader makes the same reads
// as at the count before, so each way it can meet a failed read is still
// tried once, at a cost of reads made rather than bytes in the file.
#include "media/format_readers.h"

#include "foundation/file_path.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "support/failing_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;
using test_support::failing_source;

std::vector<std::string> sample_files()
{
    std::vector<std::string> paths;
    for (const char* folder : {"photos", "media"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TSV_FIXTURES_DIR) + "/" + folder)) {
            if (entry.path().filename() != "make-fixtures")
                paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bytes load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

struct reading {
    bool done = false;
    prop::set set;
    pix::image picture;
};

reading read_with(te::format_reader reader, const te::byte_source_i& source)
{
    const te::file_path no_path;  // path readers (toolkit, FFmpeg) find nothing
    reading r;
    r.done = reader(te::reader_input{source, no_path}, r.picture, r.set).ok();
    return r;
}

class FailingReads : public testing::TestWithParam<std::string> {};

TEST_P(FailingReads, EveryReaderEndsQuietlyAtEveryByteCount)
{
    const bytes file = load(GetParam());
    ASSERT_FALSE(file.empty());
    for (const te::reader_row& row : te::format_readers()) {
        SCOPED_TRACE(row.name);
        const reading whole = read_with(row.read, te::memory_source(file));
        for (const auto how : {failing_source::mode::truncated, failing_source::mode::read_budget}) {
            for (std::uint64_t n = 0; n < file.size();) {
                const failing_source source(file, how, n);
                (void)read_with(row.read, source);
                n = source.next_limit();
            }
            // A source that fails nothing reads like the bytes themselves.
            const reading unhurt = read_with(row.read, failing_source(file, how, UINT64_MAX));
            EXPECT_EQ(unhurt.done, whole.done);
            EXPECT_EQ(unhurt.set, whole.set);
            EXPECT_EQ(unhurt.picture.bytes().size(), whole.picture.bytes().size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, FailingReads, testing::ValuesIn(sample_files()), [](const auto& info) {
    std::string name = std::filesystem::path(info.param).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

}  // namespace
