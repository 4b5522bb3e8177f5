// metadata/xmp_moved_dates.h: dates the XMP toolkit's parse moves, put
// back as they were written once a packet is edited.
//
// The toolkit takes tiff:DateTime and exif:DateTimeDigitized for aliases
// of xmp:ModifyDate and xmp:CreateDate: its parse moves them there (and
// drops them where those exist), and it writes nothing under their own
// names. A write changes only what it was asked to: what a parse moved is
// put back once the packet is edited, under a stand-in namespace that the
// serialised text then names as the real one. Any thread once the toolkit
// is initialised; one object per packet.
#pragma once

#include "metadata/xmp_write_support.h"

#include <exempi/xmp.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace prop::xmp_io {

class moved_dates final {
public:
    // What `packet` holds of the dates as written, and what the toolkit's
    // parse of it into `parsed` made of them.
    moved_dates(std::string_view packet, _Xmp* parsed);

    // Puts the moved dates of the edited packet `xmp` back as written
    // (under their stand-in namespaces; see put_back_names); an xmp: date
    // the edit left as the parse made it goes back to what was written too.
    void restore(_Xmp* xmp) const;

    // Names the restored dates in the serialised packet `text` with their
    // real namespace and prefix. `keep_length`: the text keeps its length
    // (the padding before the packet's end takes up what the names lose).
    void put_back_names(std::string& text, bool keep_length) const;

    // Registers the stand-in namespaces (the toolkit refuses, on standard
    // error, to look into one it does not know); false when it cannot.
    [[nodiscard]] static bool register_stand_ins();

private:
    struct moved_date {
        const char* schema;
        const char* name;
        const char* moved_to;  // in ns_xap
        const char* stand_in;  // a namespace the toolkit moves nothing of
        const char* stand_in_prefix;
    };
    static constexpr moved_date dates[] = {
        {ns_tiff, "DateTime", "ModifyDate", "urn:tessavorin:written:tiff/", "tessavorinTiff"},
        {ns_exif, "DateTimeDigitized", "CreateDate", "urn:tessavorin:written:exif/", "tessavorinExif"},
    };

    std::optional<std::string> m_written[std::size(dates)];         // the moved property as written
    std::optional<std::string> m_target_written[std::size(dates)];  // its xmp: target as written
    std::optional<std::string> m_target_parsed[std::size(dates)];   // its xmp: target after the parse
};

}  // namespace prop::xmp_io
