// metadata/xmp_reader.h: the XMP reader. A small RDF/XML reader on Expat
// turns the 33 qualified names it knows (Dublin Core, XMP basic, Photoshop,
// EXIF, TIFF, camera raw and dynamic-media names, matched with their
// prefixes as written, ignoring case) into properties; everything else in a
// packet is ignored.
//
// Expat is set up for untrusted input: no external entity or external DTD is
// ever loaded, a document that declares an entity is refused, and entity
// expansion is bounded by Expat's amplification limits. Readers never pass
// a failure on: a malformed packet is logged and what was applied before the
// failure stays in the set. Parsers are made per call; the name table is
// built once (thread-safe) and only read afterwards; any thread. Reading
// from files is xmp_files.h.
#pragma once

#include "foundation/text.h"

#include <cstdint>
#include <span>
#include <string>

struct XML_ParserStruct;

namespace prop {
class set;
}

namespace prop {

class xmp_parser {
public:
    // A parser that applies what it reads to `target` (not owned).
    explicit xmp_parser(prop::set& target);
    ~xmp_parser();
    xmp_parser(const xmp_parser&) = delete;
    xmp_parser& operator=(const xmp_parser&) = delete;

    // Parses one complete document (trailing NUL bytes are ignored). Throws
    // std::runtime_error "Parse error at line L, column C\n" on malformed or
    // refused XML; properties applied before the error stay in the set.
    void parse(std::span<const std::uint8_t> bytes);

    // Turns one value of the name with table id `id` (1-33) into a property;
    // `in_item` tells whether the value stood in an rdf:li item or an
    // attribute. Empty values and unknown ids do nothing.
    void apply_value(int id, bool in_item, str::text_range value);

private:
    static void on_start_element(void* self, const char* name, const char** attributes);
    static void on_end_element(void* self, const char* name);
    static void on_text(void* self, const char* text, int length);
    static void on_entity_declaration(void* self, const char* name, int parameter, const char* value,
                                      int length, const char* base, const char* system_id,
                                      const char* public_id, const char* notation);

    int m_current = 0;               // table id of the open property, 0 for none
    XML_ParserStruct* m_parser = nullptr;
    bool m_in_item = false;          // inside an rdf:li element
    std::string m_text;              // character data since the last tag
    prop::set& m_target;
};

}  // namespace prop

namespace prop::xmp_io {

// Reads a packet held in memory into `set`. Packets under 30 bytes are
// ignored; a leading JPEG APP1 XMP namespace header (with its NUL) is
// skipped. Never throws (a parse error is logged).
void parse(std::span<const std::uint8_t> bytes, prop::set& set);

// An XMP GPS coordinate ("48,51,24N" or "48,51.4S") in signed decimal
// degrees; 0 for a text of fewer than 4 bytes or in neither form.
double parse_gps_coordinate(str::text_range text);

}  // namespace prop::xmp_io
