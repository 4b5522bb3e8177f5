// tests/support/write_faults.h: what tests of a writer's failure paths share:
// the table of write-path faults with the error each one reports, and a
// snapshot of a folder (every entry's name, bytes and permission bits) to
// show that a failed write left everything exactly as it was, with no
// temporary file behind.
#pragma once

#include "platform/faulty_write_fs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

struct write_fault_case {
    const char* name;  // a GoogleTest name
    platform::write_fault fault;
    int error;  // what the write path reports
};

// Every fault of the write path. The write faults strike at the first byte;
// tests that want them part way through make their own budget.
inline const std::vector<write_fault_case>& write_fault_cases()
{
    static const std::vector<write_fault_case> cases = {
        {"ShortWrite", platform::write_fault::short_write, EIO},
        {"DiskFull", platform::write_fault::disk_full, ENOSPC},
        {"FsyncFails", platform::write_fault::sync_fails, EIO},
        {"CloseFails", platform::write_fault::close_fails, EIO},
        {"RenameRefused", platform::write_fault::rename_refused, EACCES},
        {"CrossDevice", platform::write_fault::cross_device, EXDEV},
    };
    return cases;
}

inline std::ostream& operator<<(std::ostream& out, const write_fault_case& c)
{
    return out << c.name;
}

// The test name of a fault row, for INSTANTIATE_TEST_SUITE_P.
inline std::string fault_case_name(const testing::TestParamInfo<write_fault_case>& info)
{
    return info.param.name;
}

// The entries of one folder (not recursive): name -> mode and bytes.
struct folder_snapshot {
    std::map<std::string, std::string> entries;

    static folder_snapshot of(const std::string& folder)
    {
        folder_snapshot snap;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            struct stat st {};
            ::lstat(entry.path().c_str(), &st);
            std::ostringstream text;
            text << std::oct << (st.st_mode & 07777) << ':';
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                text << std::string(std::istreambuf_iterator<char>(in), {});
            }
            snap.entries[entry.path().filename().string()] = text.str();
        }
        return snap;
    }

    bool operator==(const folder_snapshot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const folder_snapshot& snap)
{
    for (const auto& [name, state] : snap.entries)
        out << name << " (" << state.size() << " bytes of mode and content) ";
    return out;
}

// Runs `write` through a faulty_write_fs with the fault of `c` (striking
// after `budget` bytes) and expects it to fail on purpose and leave every
// entry of `folder` exactly as it was.
template <class Write>
void expect_fault_leaves_folder(const std::string& folder, const write_fault_case& c, std::uint64_t budget,
                                Write write)
{
    const folder_snapshot before = folder_snapshot::of(folder);
    platform::faulty_write_fs fs(c.fault, budget);
    EXPECT_FALSE(write(fs)) << c.name;
    EXPECT_GT(fs.faults_given(), 0);
    EXPECT_EQ(folder_snapshot::of(folder), before);
}

}  // namespace test_support
