// platform/faulty_write_fs.h: a write path that fails on purpose, for tests
// of every writer's failure paths. It passes each call to a real write_fs_i
// (files really land in the test's folder) until its fault strikes:
//   short_write     the write that crosses the byte budget puts only part
//                   of its bytes on the disk (those up to the budget, or
//                   half of them when that would be none) and fails with
//                   EIO, as does every later write;
//   disk_full       no byte beyond the budget is written: that write and
//                   every later one fail with ENOSPC, as does every new
//                   folder or link once the budget is spent;
//   sync_fails      every flush of a file fails with EIO (nothing else does);
//   close_fails     every close fails with EIO (the file is closed anyway);
//   rename_refused  every rename fails with EACCES;
//   cross_device    every rename fails with EXDEV, as between two file
//                   systems (copies and removals still work);
//   read_only_fs    every new file, folder or link, opening for writing,
//                   rename and removal fails with EROFS, as on a read-only
//                   mount;
//   access_denied   the same with EACCES, as in a folder or on a file of
//                   another user.
// The budget counts the bytes of every file written through this object.
// One thread at a time.
#pragma once

#include "platform/write_fs.h"

#include <cstdint>
#include <string_view>

namespace platform {

enum class write_fault { none, short_write, disk_full, sync_fails, close_fails, rename_refused, cross_device, read_only_fs,
                         access_denied };

// A lower-case name of the fault ("short write", "disk full", ...).
std::string_view fault_name(write_fault fault);

class faulty_write_fs final : public write_fs_i {
public:
    // Fails with `fault` once `budget` bytes were written (write faults) or
    // at once (the others).
    explicit faulty_write_fs(write_fault fault, std::uint64_t budget = 0, write_fs_i& real = system_write_fs());

    // How many calls failed on purpose so far.
    int faults_given() const { return m_faults_given; }

    io_result create_new(const std::string& path, unsigned mode, std::unique_ptr<write_file_i>& file) override;
    io_result open_existing(const std::string& path, std::unique_ptr<write_file_i>& file) override;
    io_result rename_no_replace(const std::string& from, const std::string& to) override;
    io_result rename_over(const std::string& from, const std::string& to) override;
    io_result unlink(const std::string& path) override;
    io_result sync_folder(const std::string& path) override;
    io_result make_folder(const std::string& path, unsigned mode) override;
    io_result make_link(const std::string& target, const std::string& path) override;

private:
    friend class faulty_file;

    // The bytes of a write of `n` that may still go out (n when the fault
    // does not limit writes), counted against the budget.
    std::size_t take_budget(std::size_t n);
    io_result give(int error);
    io_result rename_fault();
    // EROFS or EACCES while the fault refuses every change; 0 otherwise.
    int refusal() const;
    // The fault of a new folder or link: EROFS, EACCES, or ENOSPC on a full
    // disk.
    io_result new_name_fault();

    write_fault m_fault;
    std::uint64_t m_budget;
    write_fs_i& m_real;
    int m_faults_given = 0;
};

}  // namespace platform
