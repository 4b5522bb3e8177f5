// A metadata write killed midway leaves its full-size private copy beside
// the file. The run's ledger lists the copy while it exists, so the next
// start, sweeping the ledger, removes it; the file stays as it was.
#include "metadata/metadata_update.h"

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "platform/temp_ledger.h"
#include "platform/temp_names.h"
#include "writer_checks.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::read_file;
using test_support::temp_folder;

// Where a write is killed: where the finished copy would take the file's
// place, or once the copy has its first bytes (a large video's copy takes
// minutes).
enum class kill_at { rename, copying };

// A new file that the process dies in (exit code 9) once its first bytes
// are written.
class dies_on_write final : public platform::write_file_i {
public:
    explicit dies_on_write(std::unique_ptr<platform::write_file_i> real) : m_real(std::move(real)) {}
    platform::io_result write(const void* bytes, std::size_t n) override
    {
        (void)m_real->write(bytes, n);
        std::_Exit(9);
    }
    platform::io_result write_at(const void* bytes, std::size_t n, std::uint64_t offset) override
    {
        (void)m_real->write_at(bytes, n, offset);
        std::_Exit(9);
    }
    platform::io_result read_at(void* into, std::size_t n, std::uint64_t offset, std::size_t& got) override
    {
        return m_real->read_at(into, n, offset, got);
    }
    platform::io_result size(std::uint64_t& size) override { return m_real->size(size); }
    platform::io_result truncate(std::uint64_t size) override { return m_real->truncate(size); }
    platform::io_result sync() override { return m_real->sync(); }
    platform::io_result take_attributes_of(const std::string& path, bool with_times) override
    {
        return m_real->take_attributes_of(path, with_times);
    }
    platform::io_result close() override { return m_real->close(); }

private:
    std::unique_ptr<platform::write_file_i> m_real;
};

// The real write path, but the process dies (exit code 9) at `where`.
class dies_at final : public platform::write_fs_i {
public:
    explicit dies_at(kill_at where) : m_where(where) {}
    platform::io_result create_new(const std::string& path, unsigned mode,
                                   std::unique_ptr<platform::write_file_i>& file) override
    {
        const platform::io_result r = m_real.create_new(path, mode, file);
        if (r && m_where == kill_at::copying)
            file = std::make_unique<dies_on_write>(std::move(file));
        return r;
    }
    platform::io_result open_existing(const std::string& path, std::unique_ptr<platform::write_file_i>& file) override
    {
        return m_real.open_existing(path, file);
    }
    platform::io_result rename_no_replace(const std::string& from, const std::string& to) override
    {
        return m_real.rename_no_replace(from, to);
    }
    platform::io_result rename_over(const std::string& from, const std::string& to) override
    {
        if (m_where == kill_at::rename)
            std::_Exit(9);
        return m_real.rename_over(from, to);
    }
    platform::io_result unlink(const std::string& path) override { return m_real.unlink(path); }
    platform::io_result sync_folder(const std::string& path) override { return m_real.sync_folder(path); }
    platform::io_result make_folder(const std::string& path, unsigned mode) override
    {
        return m_real.make_folder(path, mode);
    }
    platform::io_result make_link(const std::string& target, const std::string& path) override
    {
        return m_real.make_link(target, path);
    }

private:
    kill_at m_where;
    platform::write_fs_i& m_real = platform::system_write_fs();
};

std::vector<std::string> hidden_files(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(platform::temp_name_prefix))
            found.push_back(entry.path().string());
    return found;
}

// The writers that copy the whole file: the program's own placement of a
// packet (JPEG), the MP4 writer, and the XMP toolkit's handler (ASF),
// killed before the rename and, where the file is copied first, while the
// copy is written (it was listed only once whole).
TEST(WriteLeftovers, TheCopyOfAWriteKilledMidwayIsRemovedAtTheNextStart)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    struct kill_case {
        const char* fixture;
        kill_at where;
    };
    const kill_case cases[] = {
        {"photo.jpg", kill_at::rename},   {"video.mp4", kill_at::rename},  {"sound.wma", kill_at::rename},
        {"photo.jpg", kill_at::copying},  {"sound.wma", kill_at::copying},
    };
    for (const auto& [fixture, where] : cases) {
        SCOPED_TRACE(std::string(fixture) + (where == kill_at::rename ? " at the rename" : " while copying"));
        temp_folder dir;
        temp_folder state;
        const std::string path = writer_checks::copy_fixture(dir, fixture);
        const std::string before = read_file(path);
        const std::string ledger_file = state / "temporary-files";
        platform::temp_ledger ledger(ledger_file);
        {
            const platform::run_ledger_scope listed(ledger);
            EXPECT_EXIT(
                {
                    prop::metadata_edits edits;
                    edits.values.set_int(prop::rating, 3);
                    dies_at fs(where);
                    (void)prop::update_metadata(te::file_path(path), edits, {}, fs);
                    std::_Exit(0);
                },
                testing::ExitedWithCode(9), "");
        }
        const std::vector<std::string> left = hidden_files(dir.path());
        ASSERT_EQ(left.size(), 1u) << "the killed write's copy";
        if (where == kill_at::rename) {
            EXPECT_GT(std::filesystem::file_size(left.front()), std::filesystem::file_size(path) / 2) << "a whole copy";
        }

        // The next start sweeps the ledger it finds.
        platform::temp_ledger next_start(ledger_file);
        EXPECT_EQ(next_start.sweep(), left);
        EXPECT_TRUE(hidden_files(dir.path()).empty());
        EXPECT_EQ(read_file(path), before);
        EXPECT_TRUE(next_start.sweep().empty()) << "struck off once removed";
    }
}

}  // namespace
