// metadata/xmp_copy.cpp: the XMP of one file put into another, when an
// edited photo is saved as a new file.
#include "metadata/xmp_writer.h"

#include "foundation/file_path.h"
#include "metadata/file_source.h"
#include "metadata/file_type.h"
#include "metadata/photo_scanner.h"
#include "metadata/xmp_embedded.h"
#include "metadata/xmp_placement.h"
#include "metadata/xmp_sidecar.h"
#include "metadata/xmp_write_support.h"
#include "platform/file_system.h"

#include <cerrno>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace prop::xmp_io {

namespace {

// The properties that describe a file's pixels rather than its photo.
constexpr std::pair<const char*, const char*> pixel_properties[] = {
    {ns_tiff, "Orientation"},         {ns_tiff, "ImageWidth"},          {ns_tiff, "ImageLength"},
    {ns_exif, "PixelXDimension"},     {ns_exif, "PixelYDimension"},
};

// Parses the XMP packet that the camera raw file `path` stores (found as a
// photo's is, in its TIFF directories) into `xmp`. False when the file
// cannot be read or has no packet that parses.
bool read_raw_packet(const te::file_path& path, _Xmp* xmp)
{
    const auto read = read_whole(path.str());
    if (!read)
        return false;
    const std::vector<std::uint8_t>& bytes = *read;
    const photo_scanner scan(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    const auto& block = scan.xmp;
    if (block.empty() || block.offset > bytes.size() || block.size > bytes.size() - block.offset)
        return false;
    return parse_packet(xmp, std::string_view(reinterpret_cast<const char*>(bytes.data() + block.offset), block.size));
}

// Reads the XMP of the file `path` into `xmp`, with what the toolkit folds
// in from the file's EXIF and IPTC. False when the file cannot be opened or
// has no XMP to give.
bool read_file_xmp(const te::file_path& path, _Xmp* xmp)
{
    const xmp_file file(exempi::xmp_files_new());
    const auto options = static_cast<XmpOpenFileOptions>(XMP_OPEN_READ | XMP_OPEN_USESMARTHANDLER);
    if (!file || !exempi::xmp_files_open(file.get(), path.str().c_str(), options))
        return false;
    const bool read = exempi::xmp_files_get_xmp(file.get(), xmp);
    (void)exempi::xmp_files_close(file.get(), XMP_CLOSE_NOOPTION);
    return read;
}

// Parses the packet the JPEG or TIFF `path` stores into `xmp`, nothing
// folded in (the toolkit folds the EXIF in even when asked for the packet
// alone). False for a file of another type or one whose packet cannot be
// read or parsed.
bool read_own_packet(const te::file_path& path, _Xmp* xmp)
{
    const bool jpeg = is_jpeg(path);
    if (!jpeg && !is_tiff(path))
        return false;
    const auto read = read_whole(path.str());
    if (!read)
        return false;
    const std::vector<std::uint8_t>& bytes = *read;
    const auto packet = jpeg ? jpeg_packet(bytes) : tiff_packet(bytes);
    return packet && (packet->empty() || parse_packet(xmp, *packet));
}

// True when the JPEG `path` holds an EXIF block of its own.
bool carries_exif(const te::file_path& path)
{
    if (!is_jpeg(path))
        return false;
    const te::file_source file(path.str());
    return file.is_open() && !photo_scanner(file).exif.empty();
}

// Removes from `merged` the EXIF and TIFF properties `own` lacks and puts
// back the plain values `own` has. The toolkit folds a file's EXIF into
// what it reads, GPS coordinates as minutes with a few decimals (50.08805
// becomes 50.088); a copy that carries the EXIF itself must not carry that
// rounded copy in its XMP, which readers take over the exact EXIF values.
void keep_only_own_exif(_Xmp* merged, _Xmp* own)
{
    for (const char* schema : {ns_exif, ns_tiff}) {
        std::vector<std::string> names;
        const std::unique_ptr<_XmpIterator, xmp_deleter> it(
            exempi::xmp_iterator_new(merged, schema, nullptr, XMP_ITER_JUSTCHILDREN));
        const xmp_string name(exempi::xmp_string_new());
        while (it && name && exempi::xmp_iterator_next(it.get(), nullptr, name.get(), nullptr, nullptr))
            if (*exempi::xmp_string_cstr(name.get()) != '\0')
                names.emplace_back(exempi::xmp_string_cstr(name.get()));
        for (const std::string& path : names) {
            const xmp_string value(exempi::xmp_string_new());
            std::uint32_t options = 0;
            const bool kept = value && exempi::xmp_get_property(own, schema, path.c_str(), value.get(), &options);
            if (kept && !XMP_IS_PROP_SIMPLE(options))
                continue;  // arrays and structures stay as read
            (void)exempi::xmp_delete_property(merged, schema, path.c_str());
            if (kept)
                (void)exempi::xmp_set_property(merged, schema, path.c_str(), exempi::xmp_string_cstr(value.get()), 0);
        }
    }
}

}  // namespace

platform::result<write_notice> copy_over_xmp(const te::file_path& from, const te::file_path& to,
                                             platform::write_fs_i& fs)
{
    if (!initialise())
        return refused(EIO, "the XMP toolkit could not be started");
    const xmp_ptr source(exempi::xmp_new_empty());
    const std::string sidecar = sidecar_of(from).str();
    if (platform::file_exists(sidecar)) {
        if (const platform::result<void> loaded = load_sidecar(sidecar, source.get()); !loaded)
            return written::failure(loaded);
    } else if (te::file_type::find(from.name().c_str()).is_raw()) {
        // The toolkit has no handler for camera raw files: their packet is
        // read where it lies in their TIFF directories.
        if (!read_raw_packet(from, source.get()))
            return refused(ENODATA, "the source has no XMP");
    } else {
        if (!read_file_xmp(from, source.get()))
            return refused(ENODATA, toolkit_error("the source has no XMP"));
        // Without the source's own packet, what the toolkit read is all there is.
        if (const xmp_ptr own(exempi::xmp_new_empty()); own && carries_exif(to) && read_own_packet(from, own.get()))
            keep_only_own_exif(source.get(), own.get());
    }
    // The copy holds other pixels (turned, cropped, resized): the source's
    // orientation and pixel size would contradict them, and the toolkit
    // would write them back into the copy's EXIF.
    for (const auto& [schema, name] : pixel_properties)
        (void)exempi::xmp_delete_property(source.get(), schema, name);
    const auto packet = serialise(source.get(), 0);
    if (!packet)
        return refused(EINVAL, "the source XMP could not be serialised (" + packet.text() + ")");
    return update_embedded(to, [&](_Xmp* xmp) { return parse_packet(xmp, *packet); }, {}, fs);
}

}  // namespace prop::xmp_io
