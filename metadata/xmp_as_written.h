// metadata/xmp_as_written.h: a packet parsed for an edit as it was written,
// and its edited text given the names and languages it stood in for.
//
// The XMP toolkit's parse reshapes a packet: it takes 35 standard
// properties for aliases of others and moves them there (pdf:Author into
// dc:creator, exif:DateTimeDigitized into xmp:CreateDate, dropping them
// where those exist), moves xmpDM:copyright into dc:rights and a "uuid:"
// subject (rdf:about) into xmpMM:InstanceID, gives a GPS time stamp the
// day of another date, and in a language alternative that has an
// "x-default" item it gives every other language the x-default text. A
// write changes only what it was asked to, so the packet to edit is parsed
// with those properties under names the toolkit does not know
// ("pdf:Author" read as "pdf:tessavorinKeptAuthor"), its subject and its
// "x-default" items under stand-ins; the edited text then names them as
// written. The edit step sets localised texts through set_localised, which
// knows the stand-in language. Any thread once the toolkit is initialised.
#pragma once

#include <exempi/xmp.h>

#include <string>
#include <string_view>

namespace prop::xmp_io {

// The language that stands in for "x-default" in a packet parsed as written.
inline constexpr char stand_in_default_language[] = "x-tessavorin-default";

// The text parse_as_written gives the toolkit for `packet`: its aliases
// under their kept names, its subject and "x-default" under stand-ins. One pass
// over the packet; put_back_as_written makes it `packet` again.
std::string as_written_text(std::string_view packet);

// Parses `packet` into `xmp` as written (see above), bare RDF too (see
// parse_packet). False when the toolkit cannot parse it.
[[nodiscard]] bool parse_as_written(_Xmp* xmp, std::string_view packet);

// The name under which parse_as_written keeps the property `name` of
// `schema`: `name` itself unless the toolkit's parse moves or rewrites it.
std::string kept_name(const char* schema, const char* name);

// Gives the serialised text of a packet parsed as written its own names
// and languages again. `keep_length`: the text keeps its length (the
// padding before the packet's end takes up what the names lose).
void put_back_as_written(std::string& text, bool keep_length);

}  // namespace prop::xmp_io
