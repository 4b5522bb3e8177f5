// metadata/xmp_files.cpp: XMP read from sidecar files and, through the XMP
// toolkit, from inside other files.
#include "metadata/xmp_files.h"

#include "foundation/error_log.h"
#include "foundation/file_path.h"
#include "metadata/file_source.h"
#include "metadata/xmp_reader.h"
#include "metadata/xmp_write_support.h"
#include "metadata/xmp_writer.h"

#include <cerrno>
#include <memory>

namespace {

// Sidecars are small text files; a larger one is not read.
constexpr std::uint64_t max_sidecar_size = 16 * 1024 * 1024;

}  // namespace

namespace prop::xmp_io {

void parse(const te::file_path& path, prop::set& set)
{
    try {
        const te::file_source file(path.str());
        const auto bytes = te::whole(file).bytes(0, file.size(), max_sidecar_size);
        // Either failure returns before the parser runs, so `set` stays as it was.
        if (!file.is_open() || !bytes)
            return;
        xmp_parser(set).parse(*bytes);
    } catch (const std::exception& e) {
        te::log_exception("void __cdecl metadata_xmp::parse(class prop::set &,const class te::file_path &)", e);
    }
}

platform::result<void> parse_embedded(const te::file_path& path, prop::set& set)
{
    // Runs once, on the first call, even when several threads arrive together; a failed start is
    // remembered and not tried again.
    static const bool toolkit_ready = initialise();
    if (!toolkit_ready)
        return platform::result<void>::failure(EIO, "XMP toolkit: it could not be started");
    const xmp_file file(exempi::xmp_files_new());
    // The smart handler option makes the open fail when no handler knows the format, in place of
    // falling back to a scan of the raw bytes for a packet.
    const auto options = static_cast<XmpOpenFileOptions>(XMP_OPEN_READ | XMP_OPEN_ONLYXMP | XMP_OPEN_USESMARTHANDLER);
    if (!file || !exempi::xmp_files_open(file.get(), path.str().c_str(), options))
        return platform::result<void>::failure(ENOTSUP, "XMP toolkit: no handler opens the file");
    const xmp_string packet(exempi::xmp_string_new());
    const bool delivered = packet && exempi::xmp_files_get_xmp_xmpstring(file.get(), packet.get(), nullptr);
    // Closed before the result is looked at, so both outcomes release the file. The text lives on
    // in `packet`, which is a string of its own.
    exempi::xmp_files_close(file.get(), XMP_CLOSE_NOOPTION);
    if (!delivered)
        return platform::result<void>::failure(ENODATA, "XMP toolkit: the file holds no XMP packet");
    // Points into `packet`, so it is valid only while that string lives.
    const auto* text = reinterpret_cast<const std::uint8_t*>(exempi::xmp_string_cstr(packet.get()));
    parse(std::span<const std::uint8_t>(text, exempi::xmp_string_len(packet.get())), set);
    return {};
}

platform::result<void> read_embedded(const te::reader_input& input, pix::image&, prop::set& set)
{
    const platform::result<void> packet = parse_embedded(input.path, set);
    if (!packet)
        return packet;
    // ENOTSUP is also what parse_embedded gives when no handler opens the file, so the code alone
    // does not tell whether a packet was read; the message does.
    return platform::result<void>::failure(ENOTSUP, "XMP toolkit: the packet is read, the container is left unread");
}

}  // namespace prop::xmp_io
