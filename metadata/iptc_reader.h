// metadata/iptc_reader.h: the IPTC-IIM reader. Record 2 datasets found in a
// block (the IPTC resource that join_app13 takes from a JPEG's APP13
// segments, or any bytes that hold records) become properties. Texts that
// are valid UTF-8 are kept as they are (so a record 1:90 that declares UTF-8
// needs no test of its own); any other text is read as Windows-1252, as
// other readers take IPTC without a declared character set, and converted
// (str::windows1252_to_utf8), so only UTF-8 reaches the set. Every
// length is checked against the block before use; a malformed record ends
// the reading and keeps what was applied. Pure functions, any thread.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace prop {
class set;
}

namespace prop::iptc {

// One IPTC record: record and dataset numbers and the value bytes.
struct record {
    std::uint8_t number = 0;
    std::uint8_t dataset = 0;
    std::span<const std::uint8_t> value;
};

// The IPTC block of a JPEG whose APP13 segments are `segments` (blocks of
// `data`, in file order). Each segment's leading "Photoshop 3.0" and NUL is
// dropped and the rest joined, so that a resource continued in the next
// segment is whole again; the result is the data of every Photoshop image
// resource 0x0404 (IPTC-IIM) of the joined bytes, in order. Joined bytes that
// do not begin with a resource ("8BIM") are returned as they are (a bare
// IPTC block). Joining ends at an unreadable segment and before `limit`
// bytes are exceeded.
std::vector<std::uint8_t> join_app13(const te::byte_window& data, std::span<const te::byte_block> segments,
                                     std::uint64_t limit);

// Calls `visit` for every record from the first one of record 2 onwards,
// until a byte that does not start a record or a record that runs past the
// end of `block`.
void for_each_record(std::span<const std::uint8_t> block, const std::function<void(const record&)>& visit);

// Applies the record-2 datasets of the table (title, keywords, by-line,
// city, state, country, credit, source, copyright, caption, Flickr id) to
// `set`: a repeated dataset replaces the value, except keywords, which add
// one Tag each. Does nothing for an empty block.
void parse(std::span<const std::uint8_t> block, prop::set& set);

}  // namespace prop::iptc
