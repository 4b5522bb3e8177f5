// metadata/xmp_write_support.h: what the files of the XMP writer share:
// owners of the XMP toolkit's handles, the namespaces it writes, small
// property helpers, file types by name and the writer's results. Any
// thread once the toolkit is initialised (xmp_writer.h).
#pragma once

#include "metadata/exempi_library.h"
#include "metadata/xmp_writer.h"
#include "platform/result.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace prop::xmp_io {

// The standard schemas the writer edits (the toolkit's own constants are
// data of its library, which is opened only when first needed).
inline constexpr char ns_dc[] = "http://purl.org/dc/elements/1.1/";
inline constexpr char ns_exif[] = "http://ns.adobe.com/exif/1.0/";
inline constexpr char ns_photoshop[] = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr char ns_tiff[] = "http://ns.adobe.com/tiff/1.0/";
inline constexpr char ns_xap[] = "http://ns.adobe.com/xap/1.0/";
inline constexpr char ns_dynamic_media[] = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";
// As Microsoft publishes it; files written before may carry the old form
// with a trailing slash, whose rating is replaced along with the new one.
inline constexpr char ns_microsoft_photo[] = "http://ns.microsoft.com/photo/1.0";
inline constexpr char ns_microsoft_photo_old[] = "http://ns.microsoft.com/photo/1.0/";

struct xmp_deleter {
    void operator()(_Xmp* p) const { exempi::xmp_free(p); }
    void operator()(_XmpString* p) const { exempi::xmp_string_free(p); }
    void operator()(_XmpFile* p) const { exempi::xmp_files_free(p); }
    void operator()(_XmpIterator* p) const { exempi::xmp_iterator_free(p); }
};
using xmp_ptr = std::unique_ptr<_Xmp, xmp_deleter>;
using xmp_string = std::unique_ptr<_XmpString, xmp_deleter>;
using xmp_file = std::unique_ptr<_XmpFile, xmp_deleter>;

// `what` and the toolkit's last error number, for a failure's text.
std::string toolkit_error(const char* what);

// True when the packet has the property.
bool has_property(_Xmp* xmp, const char* schema, const char* name);

// False for RDF that is not XMP, which the toolkit's parse would flatten
// into a packet of other values: an element named RDF outside RDF's
// namespace (its properties would be dropped), or nodes shared through
// rdf:nodeID (their properties would be moved to the top and mixed with
// those of the nodes that refer to them). Other text is taken as is.
bool is_xmp_rdf(std::string_view text);

// Parses the packet `text` into `xmp`, also when its RDF stands bare, with
// no x:xmpmeta element around it (the XMP standard allows that; the
// toolkit's parse would take such a packet for an empty one). False when
// it is RDF that is not XMP (is_xmp_rdf) or the toolkit cannot parse it.
[[nodiscard]] bool parse_packet(_Xmp* xmp, std::string_view text);

// Sets a simple property to `text`.
void set_text(_Xmp* xmp, const char* schema, const char* name, const char* text);

// Sets the Dublin Core localised text `name` ("x-default") to `text`.
void set_localised(_Xmp* xmp, const char* name, const char* text);

// The packet serialised with `options` and `padding` (0: the toolkit's
// own, 2 KiB); the toolkit's error ("Exempi error N") when it refuses.
platform::result<std::string> serialise(_Xmp* xmp, std::uint32_t options, std::uint32_t padding = 0);

// The extension of the file's name with its dot, lower case; empty without one.
std::string lower_extension(const te::file_path& path);

// A JPEG by its name (".jpg", ".jpeg", ".jpe").
bool is_jpeg(const te::file_path& path);

// A classic TIFF by its name: TIFF pictures and DNG raw files.
bool is_tiff(const te::file_path& path);

// The file's bytes, whole, or why they cannot be read.
platform::result<std::vector<std::uint8_t>> read_whole(const std::string& path);

// The result of a write.
using written = platform::result<write_notice>;

// A write's failure with errno value `error` and the text `why`.
written refused(int error, std::string why);

// The failure of the call `what` that gave `r`, its system text the cause.
written failure_of(const char* what, platform::io_result r);

}  // namespace prop::xmp_io
