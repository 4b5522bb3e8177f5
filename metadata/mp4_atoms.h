// metadata/mp4_atoms.h: the box ("atom") tree of an MP4 or QuickTime file,
// read for the metadata writer. Every box has its offset, size and header
// length; the boxes of the container types (moov, udta, mdia, meta, ilst,
// stbl, minf, moof, traf, trak, stsd) have their children, but for the
// entries of "stsd", which are never entered. Outside bytes are
// read through a byte source with checked ranges; nesting is capped at 32
// levels and the tree at 100,000 boxes, so a crafted file fails quickly with
// a message instead of costing time or memory. Plain values; any thread.
#pragma once

#include "metadata/byte_source.h"
#include "platform/result.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace prop::mp4 {

// The four characters of a box type as one number, first character in the
// most significant byte ("moov" is 0x6D6F6F76).
constexpr std::uint32_t box_type(const char (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16
           | std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}

struct atom_t {
    std::uint64_t offset = 0;       // the box's first byte in the file
    std::uint64_t size = 0;         // the whole box, header included
    std::uint32_t type = 0;         // box_type of its four characters
    std::uint32_t header = 0;       // 8, or 16 with a 64-bit size
    std::uint64_t first_child = 0;  // where children start (containers only)
    bool to_end = false;            // a top-level box stored with size 0: to the end of the file
    std::vector<atom_t> children;   // in file order

    std::uint64_t end() const { return offset + size; }
    bool has_large_size() const { return header == 16; }

    // The descendant reached by following `types` one level each (this box
    // for none); null when a step is missing. The first match wins.
    const atom_t* find(std::initializer_list<std::uint32_t> types) const;

    // Every descendant of `type`, depth first, in file order.
    std::vector<const atom_t*> find_all(std::uint32_t type) const;
};

// The whole tree: the root (type 0, the file as its extent) holds the
// top-level boxes.
struct atom_tree {
    atom_t root;
    // The last accepted brand of "ftyp" (its major brand, then its
    // compatible ones); "qt  " for a QuickTime movie older than "ftyp"
    // boxes (none, and a first box "moov", "mdat", "wide", "free", "skip"
    // or "pnot"); 0 for none.
    std::uint32_t brand = 0;
};

// Reads the box tree of `source`. A 32-bit size of 0 inside a box is 4
// bytes of padding (the next box starts after it); at the top level it is
// a last box that runs to the end of the file (atom_t::to_end), unless no
// four-character type follows (padding again). Fails (EBADMSG with the
// cause) when a box's size is below its header or runs past its parent, a
// box inside another has the size 0 with fewer than 12 bytes of the parent
// left, a "meta" box has its "hdlr" at neither known place,
// the top-level boxes do not end exactly at the end of the file, or the caps
// are passed. The brand is left 0 when "ftyp" names no accepted brand (see
// atom_tree::brand).
[[nodiscard]] platform::result<atom_tree> load_tree(const te::byte_source_i& source);

}  // namespace prop::mp4
