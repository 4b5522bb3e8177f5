// tests/support/forwarding_write_fs.h: a write path that hands every call to
// another one (the real file system unless told otherwise), for doubles
// that change one or two calls and keep the rest real.
#pragma once

#include "platform/write_fs.h"

#include <memory>
#include <string>

namespace test_support {

class forwarding_write_fs : public platform::write_fs_i {
public:
    explicit forwarding_write_fs(platform::write_fs_i& inner = platform::system_write_fs()) : m_inner(inner) {}

    platform::io_result create_new(const std::string& path, unsigned mode,
                                   std::unique_ptr<platform::write_file_i>& file) override
    {
        return m_inner.create_new(path, mode, file);
    }
    platform::io_result open_existing(const std::string& path, std::unique_ptr<platform::write_file_i>& file) override
    {
        return m_inner.open_existing(path, file);
    }
    platform::io_result rename_no_replace(const std::string& from, const std::string& to) override
    {
        return m_inner.rename_no_replace(from, to);
    }
    platform::io_result rename_over(const std::string& from, const std::string& to) override
    {
        return m_inner.rename_over(from, to);
    }
    platform::io_result unlink(const std::string& path) override { return m_inner.unlink(path); }
    platform::io_result sync_folder(const std::string& path) override { return m_inner.sync_folder(path); }
    platform::io_result make_folder(const std::string& path, unsigned mode) override
    {
        return m_inner.make_folder(path, mode);
    }
    platform::io_result make_link(const std::string& target, const std::string& path) override
    {
        return m_inner.make_link(target, path);
    }

protected:
    platform::write_fs_i& inner() { return m_inner; }

private:
    platform::write_fs_i& m_inner;
};

}  // namespace test_support
