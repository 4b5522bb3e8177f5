// metadata/xmp_embedded.cpp: the road an embedded XMP write takes by the
// file's type. JPEG, PNG, classic TIFF and DNG, GIF, Photoshop, MP3 and
// AVI files get their packet placed in their bytes here (xmp_in_*.cpp,
// xmp_placement.cpp); ASF, Windows Media and Flash video files through the
// XMP toolkit's handlers, whose result must open again. Either way the
// write works on a private copy beside the file that replaces it once
// finished (permissions, owner and extended attributes kept).
#include "metadata/xmp_embedded.h"

#include "foundation/file_path.h"
#include "metadata/exif_iptc_in_step.h"
#include "metadata/file_source.h"
#include "metadata/xmp_as_written.h"
#include "metadata/xmp_extended.h"
#include "metadata/xmp_write_support.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/staged_file.h"
#include "platform/temp_ledger.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace prop::xmp_io {

namespace {

// How the packet of a file type is found and replaced in its bytes.
struct placement {
    std::optional<std::string> (*packet)(std::span<const std::uint8_t>);
    std::optional<std::vector<std::uint8_t>> (*with_packet)(std::span<const std::uint8_t>, std::string_view);
    // Why a sound file of the type cannot take the packet in its blocks
    // (its edit then goes to the sidecar); null for types without such.
    std::string (*sidecar_reason)(std::span<const std::uint8_t>) = nullptr;
};

// The placement of `path`'s type by its extension: JPEG, PNG, classic TIFF
// (DNG too), GIF, Photoshop, MP3 and AVI files get their packet placed here,
// not through the toolkit's file handlers, whose reconciliation rewrites
// EXIF, IPTC, ID3 and INFO entries nobody edited (GIF: over the blocks
// after the packet). None for the types the toolkit writes.
std::optional<placement> placement_of(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    if (is_jpeg(path))
        return placement{&jpeg_packet, &jpeg_with_packet};
    if (is_tiff(path))
        return placement{&tiff_packet, &tiff_with_packet};
    if (ext == ".png")
        return placement{&png_packet, &png_with_packet};
    if (ext == ".gif" || ext == ".giff")
        return placement{&gif_packet, &gif_with_packet};
    if (ext == ".psd")
        return placement{&psd_packet, &psd_with_packet};
    if (ext == ".mp3")
        return placement{&mp3_packet, &mp3_with_packet, &mp3_sidecar_reason};
    if (ext == ".avi")
        return placement{&avi_packet, &avi_with_packet, &avi_sidecar_reason};
    return std::nullopt;
}

// Writes `bytes` over the whole of the file `path`.
written overwrite(platform::write_fs_i& fs, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<platform::write_file_i> file;
    platform::io_result r = fs.open_existing(path, file);
    if (r)
        r = file->write_at(bytes.data(), bytes.size(), 0);
    if (r)
        r = file->truncate(bytes.size());
    if (r)
        r = file->close();
    else if (file)
        (void)file->close();
    if (!r)
        return failure_of("the XMP packet could not be written", r);
    return write_notice{};
}

// The packet `old` of a file parsed, edited by `edit` and serialised:
// with the toolkit's padding (2 KiB for later edits in place), or `tight`
// in its compact form with no padding, for a file that has no room for
// more. `old` holds the descriptions of a present `extended` packet too,
// which are split off again after the edit.
platform::result<std::string> edited_packet(const std::string& old, const std::function<bool(_Xmp*)>& edit, bool tight,
                                            extended_xmp& extended)
{
    using packet_text = platform::result<std::string>;
    const xmp_ptr xmp(exempi::xmp_new_empty());
    if (!xmp || (!old.empty() && !parse_as_written(xmp.get(), old)))
        return packet_text::failure(EBADMSG, toolkit_error("the file's XMP packet is not valid XMP"));
    if (!edit(xmp.get()))
        return packet_text::failure(EINVAL, "the XMP could not be edited");
    if (extended.present() && !extended.split(xmp.get()))
        return packet_text::failure(EINVAL, toolkit_error("the extended XMP could not be split off again"));
    auto text = serialise(xmp.get(), tight ? XMP_SERIAL_USECOMPACTFORMAT : 0, tight ? 1 : 0);
    if (!text)
        return packet_text::failure(EINVAL, "the XMP packet could not be serialised (" + text.text() + ")");
    put_back_as_written(*text, /*keep_length=*/false);
    return std::move(*text);
}

// True when the packet `read` back from placed bytes is `text`, but for
// white space the placement added before its end marker to fill an old
// packet's place.
bool reads_as(const std::optional<std::string>& read, const std::string& text)
{
    if (!read)
        return false;
    const auto unpadded = [](const std::string& packet) {
        const auto end = packet.rfind("<?xpacket end");
        if (end == std::string::npos)
            return packet;
        const auto kept = packet.find_last_not_of(" \t\r\n", end == 0 ? 0 : end - 1);
        return packet.substr(0, kept == std::string::npos ? 0 : kept + 1) + packet.substr(end);
    };
    return *read == text || unpadded(*read) == unpadded(text);
}

// True when the file `path`, read again from the disk, holds `meant`
// byte for byte and its packet, found as `place` finds it, is `text`: a
// copy that was cut short, written wrongly or whose blocks no longer walk
// to the packet never replaces the file.
bool copy_reads_back(const std::string& path, const placement& place, const std::string& text,
                     const std::vector<std::uint8_t>& meant)
{
    const auto read = read_whole(path);
    return read && *read == meant && reads_as(place.packet(*read), text);
}

// Makes the values readers take along with the packet's (`legacy`) in
// the placed bytes of the file `path`: a JPEG's IPTC and EXIF (a JPEG
// whose blocks cannot be changed keeps them as they are), a TIFF's IPTC
// (its own block and the Photoshop resources' copy) and EXIF entries, a
// Photoshop document's IPTC and EXIF entries,
// an MP3's ID3 frames and end tags, an AVI's INFO texts. The failure when
// an MP3 or AVI cannot take them; none otherwise.
std::optional<written> put_legacy(const std::string& path, std::vector<std::uint8_t>& placed, const legacy_edit& legacy)
{
    const te::file_path file(path);
    const std::string ext = lower_extension(file);
    if (is_jpeg(file)) {
        if (auto in_line = jpeg_with_legacy(placed, legacy))
            placed = std::move(*in_line);
    } else if (is_tiff(file)) {
        if (auto in_line = tiff_with_iptc(placed, legacy))
            placed = std::move(*in_line);
        if (auto in_line = tiff_with_exif_entries(placed, legacy))
            placed = std::move(*in_line);
    } else if (ext == ".psd") {
        if (auto in_line = psd_with_legacy(placed, legacy))
            placed = std::move(*in_line);
    } else if (ext == ".mp3" && !legacy.id3.empty()) {
        auto framed = mp3_with_frames(placed, legacy.id3);
        if (!framed)
            return refused(ENOSPC, "the MP3's ID3 tags cannot take the edited texts");
        placed = std::move(*framed);
    } else if (ext == ".avi" && !legacy.info.empty()) {
        auto titled = avi_with_info(placed, legacy.info);
        if (!titled)
            return refused(ENOSPC, "the AVI's INFO list cannot take the edited texts");
        placed = std::move(*titled);
    }
    return std::nullopt;
}

// The failure when the written file `path` does not hold in the tags
// readers take along with the packet what `legacy` asks (an MP3's ID3
// frames, APE items and ID3v1 fields, an AVI's INFO texts); none when it
// does or the file has no such tags.
std::optional<written> legacy_reads_back(const std::string& path, const legacy_edit& legacy)
{
    const std::string ext = lower_extension(te::file_path(path));
    if ((ext != ".mp3" || legacy.id3.empty()) && (ext != ".avi" || legacy.info.empty()))
        return std::nullopt;
    const auto read = read_whole(path);
    if (!read)
        return refused(EIO, "the written file cannot be read back");
    if (ext == ".mp3") {
        if (const std::string differs = mp3_frames_differ(*read, legacy.id3); !differs.empty())
            return refused(EIO, differs + " does not read back as edited; the file was kept as it was");
    } else {
        for (const auto& [id, text] : legacy.info)
            if (const auto held = avi_info_text(*read, id); held && *held != text)
                return refused(EIO, "the AVI's INFO text " + id + " does not read back as edited; the file was kept as it was");
    }
    return std::nullopt;
}

// Writes the edited packet into the file `path` of a type placement_of
// knows, every other byte kept; none for another type (the toolkit writes
// it). `written_hook` (when set) sees the file once it is written, before
// it is read back. Fails, the file unchanged, when its blocks do not walk
// cleanly, cannot take the packet (a JPEG's packet past one segment), or
// the written file does not read back; fails with ENOTSUP and the reason
// when the file is sound but of a shape that has no place for the packet
// (placement::sidecar_reason). A JPEG's IPTC and EXIF values that `legacy`
// names change with the packet.
std::optional<written> put_in_place(platform::write_fs_i& fs, const std::string& path,
                                    const std::function<bool(_Xmp*)>& edit, const legacy_edit* legacy,
                                    const handler_hook& written_hook)
{
    const auto place = placement_of(te::file_path(path));
    if (!place)
        return std::nullopt;
    const auto read = read_whole(path);
    if (!read)
        return refused(EIO, "the file cannot be read for an XMP update");
    const std::vector<std::uint8_t>& bytes = *read;
    const auto packet = place->packet(bytes);
    const bool jpeg = is_jpeg(te::file_path(path));
    auto extended = jpeg && packet ? extended_xmp::read(bytes, *packet) : std::optional<extended_xmp>(extended_xmp());
    const auto joined = extended && extended->present() ? extended->joined(*packet) : packet;
    const auto no_place = [&]() -> std::optional<written> {
        const std::string reason = place->sidecar_reason ? place->sidecar_reason(bytes) : std::string();
        if (reason.empty())
            return std::nullopt;
        return refused(ENOTSUP, reason);
    };
    if (!packet || !extended || !joined) {
        if (auto sidecar = no_place())
            return sidecar;
        return refused(EBADMSG, "the file's structure is not one whose XMP can be replaced safely");
    }
    platform::result<std::string> text = edited_packet(*joined, edit, /*tight=*/false, *extended);
    if (!text)
        return written::failure(text);
    auto placed = place->with_packet(bytes, *text);
    if (!placed) {
        // A JPEG's packet has one segment: without padding it may fit.
        text = edited_packet(*joined, edit, /*tight=*/true, *extended);
        if (!text)
            return written::failure(text);
        placed = place->with_packet(bytes, *text);
    }
    if (placed && extended->changed())
        placed = jpeg_with_extended(*placed, extended->guid(), extended->text());
    if (!placed) {
        if (auto sidecar = no_place())
            return sidecar;
        return refused(ENOSPC, "the file has no room for the XMP packet");
    }
    if (legacy != nullptr) {
        if (auto failed = put_legacy(path, *placed, *legacy))
            return failed;
    }
    if (const written put = overwrite(fs, path, *placed); !put)
        return put;
    if (written_hook)
        written_hook(path);
    if (!copy_reads_back(path, *place, *text, *placed))
        return refused(EIO, "the file with its new XMP packet does not read back; the file was kept as it was");
    if (legacy != nullptr) {
        if (auto failed = legacy_reads_back(path, *legacy))
            return failed;
    }
    return write_notice{};
}

// The packet of the file `file` (opened by the toolkit) to edit, into
// `xmp`: the packet as stored, not with the titles, dates and digests the
// toolkit would add to it from the file's own tags (ASF, Windows Media,
// Flash video). False when that does not parse.
bool packet_to_edit(_XmpFile* file, xmp_ptr& xmp)
{
    xmp.reset(exempi::xmp_new_empty());
    const xmp_string raw(exempi::xmp_string_new());
    XmpPacketInfo info{};
    if (!xmp || !raw)
        return false;
    return !exempi::xmp_files_get_xmp_xmpstring(file, raw.get(), &info) || exempi::xmp_string_len(raw.get()) == 0
           || parse_packet(xmp.get(), std::string_view(exempi::xmp_string_cstr(raw.get()), exempi::xmp_string_len(raw.get())));
}

// True when every leaf of `put` (a value, an array item or a qualifier)
// is in `read` with the same value.
bool holds_every_value(_Xmp* read, _Xmp* put)
{
    const std::unique_ptr<_XmpIterator, xmp_deleter> it(exempi::xmp_iterator_new(put, nullptr, nullptr, XMP_ITER_JUSTLEAFNODES));
    const xmp_string schema(exempi::xmp_string_new());
    const xmp_string path(exempi::xmp_string_new());
    const xmp_string value(exempi::xmp_string_new());
    const xmp_string found(exempi::xmp_string_new());
    if (!it || !schema || !path || !value || !found)
        return false;
    std::uint32_t options = 0;
    while (exempi::xmp_iterator_next(it.get(), schema.get(), path.get(), value.get(), &options)) {
        if (XMP_IS_PROP_STRUCT(options) || XMP_IS_PROP_ARRAY(options) || exempi::xmp_string_len(path.get()) == 0)
            continue;  // containers: their leaves are compared
        if (!exempi::xmp_get_property(read, exempi::xmp_string_cstr(schema.get()), exempi::xmp_string_cstr(path.get()), found.get(), nullptr)
            || std::strcmp(exempi::xmp_string_cstr(found.get()), exempi::xmp_string_cstr(value.get())) != 0)
            return false;
    }
    return true;
}

// True when the toolkit opens the written file `path` again and the packet
// stored in it parses and holds every value of `put`: a copy it damaged,
// cut short or left without the packet is never put in place of the file.
bool reads_back(const std::string& path, _Xmp* put)
{
    const xmp_file file(exempi::xmp_files_new());
    const auto options = static_cast<XmpOpenFileOptions>(XMP_OPEN_READ | XMP_OPEN_USESMARTHANDLER);
    if (!file || !exempi::xmp_files_open(file.get(), path.c_str(), options))
        return false;
    const xmp_string raw(exempi::xmp_string_new());
    const xmp_ptr read(exempi::xmp_new_empty());
    XmpPacketInfo info{};
    const bool parsed = raw && read && exempi::xmp_files_get_xmp_xmpstring(file.get(), raw.get(), &info)
                        && exempi::xmp_string_len(raw.get()) > 0
                        && exempi::xmp_parse(read.get(), exempi::xmp_string_cstr(raw.get()), exempi::xmp_string_len(raw.get()));
    (void)exempi::xmp_files_close(file.get(), XMP_CLOSE_NOOPTION);
    return parsed && holds_every_value(read.get(), put);
}

// Lets Exempi put the edited packet into the file `path`, then runs `step`
// (when set) on it; `written_hook` (when set) sees the file after both,
// before it is read back.
written put_with_exempi(platform::write_fs_i& fs, const std::string& path, const std::function<bool(_Xmp*)>& edit,
                        const copy_step& step, const handler_hook& written_hook)
{
    const xmp_file file(exempi::xmp_files_new());
    const auto options = static_cast<XmpOpenFileOptions>(XMP_OPEN_FORUPDATE | XMP_OPEN_USESMARTHANDLER);
    if (!file || !exempi::xmp_files_open(file.get(), path.c_str(), options))
        return refused(EIO, toolkit_error("the file cannot be opened for an XMP update"));
    xmp_ptr xmp;
    std::optional<written> failed;
    if (!packet_to_edit(file.get(), xmp))
        failed = refused(EBADMSG, toolkit_error("the file's XMP packet is not valid XMP"));
    else if (!edit(xmp.get()))
        failed = refused(EINVAL, "the XMP could not be edited");
    else if (!exempi::xmp_files_can_put_xmp(file.get(), xmp.get()))
        failed = refused(ENOSPC, toolkit_error("the file has no room for the XMP packet"));
    if (failed) {
        (void)exempi::xmp_files_close(file.get(), XMP_CLOSE_NOOPTION);
        return *failed;
    }
    const bool put = exempi::xmp_files_put_xmp(file.get(), xmp.get());
    if (!exempi::xmp_files_close(file.get(), XMP_CLOSE_NOOPTION) || !put)
        return refused(EIO, toolkit_error("the XMP packet could not be written"));
    if (step) {
        if (const written stepped = step(fs, path); !stepped)
            return stepped;
    }
    if (written_hook)
        written_hook(path);
    if (!reads_back(path, xmp.get()))
        return refused(EIO, "the XMP toolkit left a file that no longer reads; the file was kept as it was");
    return write_notice{};
}

// The finished private copy `temp` takes the original's attributes again
// (Exempi may have replaced it), gets the EXIF rating, and replaces `target`.
written put_copy_in_place(platform::write_fs_i& fs, const std::string& temp, const std::string& target,
                          const exif_patch& patch)
{
    const auto exif = patch ? patched_exif(temp, patch) : platform::result<exif_block>(exif_block{});
    std::unique_ptr<platform::write_file_i> file;
    platform::io_result r = exif.error();
    if (r)
        r = fs.open_existing(temp, file);
    if (r)
        r = file->take_attributes_of(target, /*with_times=*/false);
    if (r && !exif->bytes.empty())
        r = file->write_at(exif->bytes.data(), exif->bytes.size(), exif->offset);
    if (r)
        r = file->close();
    if (!r) {
        if (file)
            (void)file->close();
        (void)fs.unlink(temp);
        return failure_of("the edited copy could not be finished", r);
    }
    if (const platform::io_result c = platform::commit_file(fs, temp, target); !c)
        return failure_of("the edited copy could not replace the file", c);
    return write_notice{};
}

}  // namespace

// The embedded write: private copy, Exempi, EXIF rating, rename.
written update_embedded(const te::file_path& path, const std::function<bool(_Xmp*)>& edit, const exif_patch& patch,
                        platform::write_fs_i& fs, const legacy_edit* legacy, const handler_hook& written_hook,
                        const copy_step& toolkit_step)
{
    const std::string original = platform::write_target(path.str());
    const std::string name = std::string(path.name().c_str());
    const auto dot = name.rfind('.');
    // Exempi picks its handler by the extension, so the copy keeps it.
    const std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    if (!platform::check_replaceable(original))
        return refused(EACCES, "the file " + original + " is read-only");
    std::string temp;
    std::unique_ptr<platform::write_file_i> copy;
    if (const platform::io_result r = platform::create_temp_in(fs, platform::folder_of(original), copy, temp, suffix); !r)
        return failure_of("the file could not be copied for the update", r);
    // Listed from its creation on, the copy of a large video included: a
    // run killed while copying or editing leaves it for the next start.
    const platform::listed_temp listed(temp);
    if (const platform::io_result r = fs.copy_into(original, *copy, temp); !r)
        return failure_of("the file could not be copied for the update", r);
    std::optional<written> put = put_in_place(fs, temp, edit, legacy, written_hook);
    if (!put)
        put = put_with_exempi(fs, temp, edit, toolkit_step, written_hook);
    if (!*put) {
        (void)fs.unlink(temp);
        return *put;
    }
    return put_copy_in_place(fs, temp, original, patch);
}

// True when `path` is an MP3 whose ID3v2 tag is of version 2.2: its
// frames have no place for a packet, and rewriting them as a later version
// would change what other programs read of them, so its XMP goes into
// the sidecar.
bool has_id3v22_tag(const te::file_path& path)
{
    if (lower_extension(path) != ".mp3")
        return false;
    const te::file_source file(path.str());
    std::uint8_t head[4] = {};
    return file.is_open() && file.read(0, head) && std::memcmp(head, "ID3\x02", 4) == 0;
}

}  // namespace prop::xmp_io
