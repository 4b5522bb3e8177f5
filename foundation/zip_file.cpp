// foundation/zip_file.cpp: minizip writing through the write path into a
// staged temporary file.
#include "foundation/zip_file.h"

#include "foundation/date.h"
#include "platform/file_handle.h"
#include "platform/file_system.h"
#include "platform/staged_file.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

namespace te {

// The staged archive file and minizip's position in it. minizip writes
// forwards and seeks back only to patch local headers.
struct zip_output {
    zip_output(platform::write_fs_i& fs, const std::string& target) : staged(fs, target) {}

    platform::staged_file staged;
    std::uint64_t position = 0;
    std::uint64_t end = 0;
    int error = 0;  // the first write failure
};

namespace {

constexpr std::size_t chunk_size = 64 * 1024;
constexpr uLong utf8_names_flag = 1u << 11;
// "Made by" Unix, zip 2.0: archive tools then honour the UTF-8 flag (with the
// MS-DOS host they read names in code page 437) and take the entry's mode
// from the high half of the external attributes.
constexpr uLong made_by_unix = 3u << 8 | 20u;
constexpr uLong regular_file_mode = 0100644u;

// The entry's date record: the last-write time in local time (what archive
// tools show and restore); all zero when it cannot be read.
zip_fileinfo entry_info(std::int64_t modified_filetime)
{
    zip_fileinfo info{};
    info.external_fa = regular_file_mode << 16;
    const std::timespec posix = date_t(static_cast<std::uint64_t>(modified_filetime)).to_posix();
    const std::time_t seconds = posix.tv_sec;
    std::tm local{};
    if (modified_filetime <= 0 || !localtime_r(&seconds, &local))
        return info;
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return info;
}

int progress_of(std::uint64_t bytes)
{
    const std::uint64_t kib = bytes / 1024;
    return kib > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(kib);
}

zip_output& output_of(voidpf stream)
{
    return *static_cast<zip_output*>(stream);
}

// minizip's file calls, on the one stream that the opaque pointer names.
voidpf ZCALLBACK open_stream(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong ZCALLBACK read_stream(voidpf, voidpf, void*, uLong)
{
    return 0;  // never called when creating an archive
}

uLong ZCALLBACK write_stream(voidpf, voidpf stream, const void* bytes, uLong size)
{
    zip_output& out = output_of(stream);
    if (out.error != 0)
        return 0;
    if (const platform::io_result r = out.staged.file().write_at(bytes, size, out.position); !r) {
        out.error = r.error;
        return 0;
    }
    out.position += size;
    out.end = std::max(out.end, out.position);
    return size;
}

ZPOS64_T ZCALLBACK tell_stream(voidpf, voidpf stream)
{
    return output_of(stream).position;
}

long ZCALLBACK seek_stream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    zip_output& out = output_of(stream);
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR ? out.position
                               : origin == ZLIB_FILEFUNC_SEEK_END ? out.end
                                                                  : 0;
    out.position = base + offset;
    return 0;
}

int ZCALLBACK close_stream(voidpf, voidpf)
{
    return 0;  // the staged file is flushed and closed at commit
}

int ZCALLBACK stream_error(voidpf, voidpf stream)
{
    return output_of(stream).error;
}

// The failure of a minizip call on `out`: `what`, with the stream's write
// error when one struck (its errno value), else EIO (minizip's own failure).
platform::result<void> stream_failure(const zip_output& out, const std::string& what)
{
    if (out.error != 0)
        return platform::result<void>::failure(out.error, what + ": " + platform::io_result{out.error}.text());
    return platform::result<void>::failure(EIO, what);
}

}  // namespace

zip_file::zip_file(const file_path& target, platform::write_fs_i& fs)
{
    if (target.name().empty())
        return;
    m_output = std::make_unique<zip_output>(fs, target.str());
    if (const platform::io_result r = m_output->staged.open(); !r) {
        m_error = r.error;
        m_output.reset();
        return;
    }
    zlib_filefunc64_def calls{open_stream, read_stream, write_stream, tell_stream,
                              seek_stream, close_stream, stream_error, m_output.get()};
    m_zip = zipOpen2_64(m_output->staged.temp_path().c_str(), APPEND_STATUS_CREATE, nullptr, &calls);
    if (!m_zip)
        m_output.reset();
}

zip_file::~zip_file()
{
    (void)close();
}

platform::result<void> zip_file::add_file(const file_path& source, status_i& status)
{
    return add_file(source, source.name().c_str(), status);
}

platform::result<void> zip_file::add_file(const file_path& source, const std::string& entry_name, status_i& status)
{
    using outcome = platform::result<void>;
    const std::string place = "zip: " + entry_name + ": ";
    if (!m_zip)
        return outcome::failure(m_error != 0 ? m_error : EBADF, place + "no archive is open");
    platform::result<platform::file_handle> file = platform::file_handle::open_read(source.str(), /*sequential=*/true);
    if (!file)
        return outcome::failure(file.error().error, place + "the source cannot be opened: " + file.text());
    const auto examined = platform::file_attributes_ex(source.str());
    if (!examined)
        return outcome::failure(examined.error().error, place + "the source cannot be examined: " + examined.text());
    if (examined->attributes & platform::attribute_directory)
        return outcome::failure(EISDIR, place + "the source is a folder");
    const platform::file_info& facts = *examined;
    const zip_fileinfo info = entry_info(facts.modified);
    const int zip64 = facts.size >= 0xFFFFFFFFu ? 1 : 0;
    // From here a failure leaves a begun entry: the archive is dropped at close.
    if (zipOpenNewFileInZip4_64(m_zip, entry_name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, made_by_unix,
                                utf8_names_flag, zip64) != ZIP_OK)
        return broken(stream_failure(*m_output, place + "the entry cannot be begun"));
    if (const outcome copied = copy_into_entry(*file, facts.size, status); !copied)
        return broken(outcome::failure(copied.error().error, place + copied.text()));
    if (zipCloseFileInZip(m_zip) != ZIP_OK)
        return broken(stream_failure(*m_output, place + "the entry cannot be completed"));
    return outcome::success();
}

platform::result<void> zip_file::broken(platform::result<void> why)
{
    m_broken = true;
    return why;
}

platform::result<void> zip_file::copy_into_entry(platform::file_handle& file, std::uint64_t size, status_i& status)
{
    using outcome = platform::result<void>;
    std::vector<char> buffer(chunk_size);
    std::uint64_t done = 0;
    for (;;) {
        const platform::result<std::size_t> got = file.read(buffer.data(), buffer.size());
        if (!got)
            return outcome::failure(got.error().error, "the source cannot be read: " + got.text());
        if (*got == 0 && done < size)
            return outcome::failure(EIO, "the source ended after " + std::to_string(done) + " of its "
                                             + std::to_string(size) + " bytes");
        if (*got == 0)
            return outcome::success();
        if (zipWriteInFileInZip(m_zip, buffer.data(), static_cast<unsigned>(*got)) != ZIP_OK)
            return stream_failure(*m_output, "the entry cannot be written");
        done += *got;
        status.progress(progress_of(done), progress_of(size));
        if (status.is_cancelled())
            return outcome::failure(ECANCELED, "cancelled");
    }
}

platform::io_result zip_file::close()
{
    if (!m_zip)
        return platform::io_result{m_error != 0 ? m_error : EBADF};
    const bool closed = zipClose(m_zip, nullptr) == ZIP_OK;
    m_zip = nullptr;
    const std::unique_ptr<zip_output> output = std::move(m_output);
    if (m_error == 0)
        m_error = output->error;
    if (!closed || m_broken || m_error != 0) {
        output->staged.discard();
        if (m_error == 0)
            m_error = EIO;
        return platform::io_result{m_error};
    }
    const platform::io_result committed = output->staged.commit();
    m_error = committed.error;
    return committed;
}

}  // namespace te
