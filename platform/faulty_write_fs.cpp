// platform/faulty_write_fs.cpp: injected write-path failures over a real
// write path.
#include "platform/faulty_write_fs.h"

#include <cerrno>

namespace platform {

// A file of the real write path whose writes, flushes and closes take the
// owner's faults.
class faulty_file final : public write_file_i {
public:
    // The file keeps a reference to its maker, whose fault, budget and count it reads and changes,
    // so it must not outlive that faulty_write_fs. The real file is owned here.
    faulty_file(faulty_write_fs& fs, std::unique_ptr<write_file_i> real) : m_fs(fs), m_real(std::move(real)) {}

    io_result write(const void* bytes, std::size_t n) override
    {
        // The budget is charged before anything is written. An empty write asks for 0 and is
        // allowed 0, so it goes to the real file even when the budget is spent.
        const std::size_t allowed = m_fs.take_budget(n);
        if (allowed == n)
            return m_real->write(bytes, n);
        // The real result of the partial write is dropped, because the caller gets the injected
        // error either way.
        if (allowed > 0)
            (void)m_real->write(bytes, allowed);
        // Only short_write and disk_full can get here, since take_budget allows the full n under
        // every other fault.
        return m_fs.give(m_fs.m_fault == write_fault::disk_full ? ENOSPC : EIO);
    }

    io_result write_at(const void* bytes, std::size_t n, std::uint64_t offset) override
    {
        // Draws on the same budget as write. Overwriting old bytes costs as much as appending,
        // since the budget counts bytes written, not file growth.
        const std::size_t allowed = m_fs.take_budget(n);
        if (allowed == n)
            return m_real->write_at(bytes, n, offset);
        if (allowed > 0)
            (void)m_real->write_at(bytes, allowed, offset);
        return m_fs.give(m_fs.m_fault == write_fault::disk_full ? ENOSPC : EIO);
    }

    io_result read_at(void* into, std::size_t n, std::uint64_t offset, std::size_t& got) override
    {
        return m_real->read_at(into, n, offset, got);
    }

    io_result size(std::uint64_t& size) override { return m_real->size(size); }

    // Cutting a file gives nothing back to the budget.
    io_result truncate(std::uint64_t size) override { return m_real->truncate(size); }

    io_result sync() override
    {
        // The real flush is skipped when the fault strikes, so the injected error is the only
        // outcome.
        if (m_fs.m_fault == write_fault::sync_fails)
            return m_fs.give(EIO);
        return m_real->sync();
    }

    io_result take_attributes_of(const std::string& path, bool with_times) override
    {
        return m_real->take_attributes_of(path, with_times);
    }

    io_result close() override
    {
        // The real close comes first, so that the descriptor is released even when a failure is
        // reported; its own result is then replaced by EIO.
        const io_result closed = m_real->close();
        // Only the first close takes the fault. A repeated one returns the real file's answer and
        // does not raise the count again.
        if (m_fs.m_fault == write_fault::close_fails && !m_closed) {
            m_closed = true;
            return m_fs.give(EIO);
        }
        m_closed = true;
        return closed;
    }

private:
    faulty_write_fs& m_fs;
    std::unique_ptr<write_file_i> m_real;
    bool m_closed = false;
};

std::string_view fault_name(write_fault fault)
{
    // There is no default case, so a compiler that checks switches can point out an enumerator
    // without a name. A value outside the enumeration falls through to "unknown".
    switch (fault) {
    case write_fault::none: return "none";
    case write_fault::short_write: return "short write";
    case write_fault::disk_full: return "disk full";
    case write_fault::sync_fails: return "fsync failure";
    case write_fault::close_fails: return "close failure";
    case write_fault::rename_refused: return "refused rename";
    case write_fault::cross_device: return "EXDEV";
    case write_fault::read_only_fs: return "read-only file system";
    case write_fault::access_denied: return "access denied";
    }
    return "unknown";
}

faulty_write_fs::faulty_write_fs(write_fault fault, std::uint64_t budget, write_fs_i& real)
    : m_fault(fault), m_budget(budget), m_real(real)
{
}

// Example with a budget of 10 and writes of 6 bytes: the first passes whole and leaves 4, the
// second gets 4 and leaves 0. A third gets 3 under short_write (half of 6) and 0 under disk_full.
std::size_t faulty_write_fs::take_budget(std::size_t n)
{
    if (m_fault != write_fault::short_write && m_fault != write_fault::disk_full)
        return n;
    // A write that uses up the budget exactly still succeeds; the next non-empty one fails.
    if (n <= m_budget) {
        m_budget -= n;
        return n;
    }
    // The cast loses nothing, as the budget is smaller than n here.
    std::size_t allowed = static_cast<std::size_t>(m_budget);
    // Half is rounded down, so a one-byte write puts nothing on the disk and still fails.
    if (m_fault == write_fault::short_write && allowed == 0)
        allowed = n / 2;
    m_budget = 0;
    return allowed;
}

// Every injected failure of this object and its files goes through here, which keeps
// faults_given() right. Errors of the real write path are returned without it and are not counted.
io_result faulty_write_fs::give(int error)
{
    ++m_faults_given;
    return {error};
}

// Only tells the error and counts nothing; the caller passes it to give when it really fails the
// call.
int faulty_write_fs::refusal() const
{
    if (m_fault == write_fault::read_only_fs)
        return EROFS;
    return m_fault == write_fault::access_denied ? EACCES : 0;
}

// Asked before the real rename, so a refused one leaves both names as they were.
io_result faulty_write_fs::rename_fault()
{
    if (m_fault == write_fault::rename_refused)
        return give(EACCES);
    if (m_fault == write_fault::cross_device)
        return give(EXDEV);
    if (const int refused = refusal(); refused != 0)
        return give(refused);
    return io_result::success();
}

io_result faulty_write_fs::create_new(const std::string& path, unsigned mode, std::unique_ptr<write_file_i>& file)
{
    if (const int refused = refusal(); refused != 0)
        return give(refused);
    std::unique_ptr<write_file_i> real;
    // A real failure is passed on unchanged, and the caller's `file` is set only on success.
    if (const io_result r = m_real.create_new(path, mode, real); !r)
        return r;
    // Each wrapper points back to this object, so all files opened through it share one budget.
    file = std::make_unique<faulty_file>(*this, std::move(real));
    return io_result::success();
}

io_result faulty_write_fs::open_existing(const std::string& path, std::unique_ptr<write_file_i>& file)
{
    if (const int refused = refusal(); refused != 0)
        return give(refused);
    std::unique_ptr<write_file_i> real;
    if (const io_result r = m_real.open_existing(path, real); !r)
        return r;
    file = std::make_unique<faulty_file>(*this, std::move(real));
    return io_result::success();
}

io_result faulty_write_fs::rename_no_replace(const std::string& from, const std::string& to)
{
    if (const io_result r = rename_fault(); !r)
        return r;
    return m_real.rename_no_replace(from, to);
}

io_result faulty_write_fs::rename_over(const std::string& from, const std::string& to)
{
    if (const io_result r = rename_fault(); !r)
        return r;
    return m_real.rename_over(from, to);
}

io_result faulty_write_fs::unlink(const std::string& path)
{
    // Removal fails only under the two refusing faults, so a writer can still clean up its
    // temporary file after a full disk or a failed flush.
    if (const int refused = refusal(); refused != 0)
        return give(refused);
    return m_real.unlink(path);
}

io_result faulty_write_fs::sync_folder(const std::string& path)
{
    // Passes even under sync_fails, which strikes flushes of files only.
    return m_real.sync_folder(path);
}

io_result faulty_write_fs::new_name_fault()
{
    if (const int refused = refusal(); refused != 0)
        return give(refused);
    // A folder or link costs no budget but needs some left. create_new does not ask this, so an
    // empty file can still be made on a full disk; its first non-empty write then fails.
    if (m_fault == write_fault::disk_full && m_budget == 0)
        return give(ENOSPC);
    return io_result::success();
}

io_result faulty_write_fs::make_folder(const std::string& path, unsigned mode)
{
    if (const io_result r = new_name_fault(); !r)
        return r;
    return m_real.make_folder(path, mode);
}

io_result faulty_write_fs::make_link(const std::string& target, const std::string& path)
{
    if (const io_result r = new_name_fault(); !r)
        return r;
    return m_real.make_link(target, path);
}

}  // namespace platform
