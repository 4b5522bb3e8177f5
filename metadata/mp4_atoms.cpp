// metadata/mp4_atoms.cpp: the box tree reader.
#include "metadata/mp4_atoms.h"

#include "metadata/byte_order.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <stdexcept>

namespace prop::mp4 {
namespace {

constexpr int max_depth = 32;
constexpr std::size_t max_boxes = 100'000;
constexpr std::uint64_t max_ftyp_size = 1024;

constexpr std::array<std::uint32_t, 11> container_types = {
    box_type("moov"), box_type("udta"), box_type("mdia"), box_type("meta"), box_type("ilst"), box_type("stbl"),
    box_type("minf"), box_type("moof"), box_type("traf"), box_type("trak"), box_type("stsd")};

constexpr std::array<std::uint32_t, 7> accepted_brands = {
    box_type("isom"), box_type("mp41"), box_type("mp42"), box_type("3gp4"),
    box_type("3gp5"), box_type("f4v "), box_type("qt  ")};

// The boxes a QuickTime movie without "ftyp" begins with.
constexpr std::array<std::uint32_t, 6> classic_first_boxes = {
    box_type("moov"), box_type("mdat"), box_type("wide"), box_type("free"), box_type("skip"), box_type("pnot")};

bool is_container(std::uint32_t type)
{
    return std::find(container_types.begin(), container_types.end(), type) != container_types.end();
}

class tree_reader {
public:
    explicit tree_reader(const te::byte_source_i& source) : m_source(source) {}

    // Reads the boxes from `from` to `end` as children of `parent`.
    void read_children(atom_t& parent, std::uint64_t from, std::uint64_t end, int depth)
    {
        if (depth > max_depth)
            throw std::runtime_error("MP4: boxes nested deeper than 32 levels");
        std::uint64_t at = from;
        // A sample description's entries are codec records, not boxes of
        // boxes: their types ("meta" for timed metadata, say) say nothing
        // of what follows their header.
        const bool entries = parent.type == box_type("stsd");
        while (end - at >= 8) {
            if (const std::uint64_t padding = padding_at(at, end, depth); padding != 0) {
                at += padding;
                continue;
            }
            parent.children.push_back(read_box(at, end, depth, /*enter=*/!entries));
            at = parent.children.back().end();
        }
        if (at != end && depth == 0)
            throw std::runtime_error("MP4: failed to read to the end");
    }

private:
    // 4 when the word at `at` is a 32-bit size of 0 that is padding, not a
    // box: inside a box, where a box must end by the parent's end, when 12
    // bytes remain there; at the top level, when it is not followed by a
    // four-character type (a box of size 0 there runs to the end of the
    // file). 0 otherwise.
    std::uint64_t padding_at(std::uint64_t at, std::uint64_t end, int depth)
    {
        std::array<std::uint8_t, 8> head{};
        if (!m_source.read(at, head) || te::load_be32(head.data()) != 0)
            return 0;
        if (++m_count > max_boxes)
            throw std::runtime_error("MP4: more than 100000 boxes");
        if (depth > 0)
            return end - at >= 12 ? 4 : 0;
        const bool named = std::all_of(head.begin() + 4, head.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
        return named ? 0 : 4;
    }

    // The box at `at`, which must end by `end`; its children read too when
    // `enter` and it is of a container type. Throws when it cannot be read,
    // its size does not fit, or a cap is passed.
    atom_t read_box(std::uint64_t at, std::uint64_t end, int depth, bool enter)
    {
        if (++m_count > max_boxes)
            throw std::runtime_error("MP4: more than 100000 boxes");
        std::array<std::uint8_t, 16> head{};
        if (!m_source.read(at, std::span(head).first(8)))
            throw std::runtime_error("MP4: Couldn't read 8 bytes of data for atom header");
        atom_t box;
        box.offset = at;
        box.type = te::load_be32(head.data() + 4);
        box.size = te::load_be32(head.data());
        box.header = 8;
        if (box.size == 0) {
            // Only a top-level box runs to the end of the file.
            if (depth > 0)
                throw std::runtime_error("MP4: Invalid atom size");
            box.size = end - at;
            box.to_end = true;
        }
        if (box.size == 1) {
            if (end - at < 16 || !m_source.read(at + 8, std::span(head).subspan(8, 8)))
                throw std::runtime_error("MP4: failed to read 64 bit offset");
            box.size = te::load_be64(head.data() + 8);
            box.header = 16;
        }
        if (box.size < box.header || box.size > end - at)
            throw std::runtime_error("MP4: Invalid atom size");
        if (enter && is_container(box.type))
            read_container(box, depth);
        return box;
    }

    void read_container(atom_t& box, int depth)
    {
        box.first_child = box.offset + box.header;
        if (box.type == box_type("stsd"))
            box.first_child += 8;  // version, flags and entry count
        else if (box.type == box_type("meta"))
            box.first_child += meta_children_offset(box);
        if (box.first_child > box.end())
            throw std::runtime_error("MP4: Invalid atom size");
        read_children(box, box.first_child, box.end(), depth + 1);
    }

    // Where the children of a "meta" box start after its header: 4 for the
    // ISO form (version and flags first), 0 for the QuickTime form.
    std::uint64_t meta_children_offset(const atom_t& box)
    {
        std::array<std::uint8_t, 12> head{};
        if (box.size - box.header < head.size())
            throw std::runtime_error("MP4: short meta block");
        if (!m_source.read(box.offset + box.header, head))
            throw std::runtime_error("MP4: short meta block");
        if (te::load_be32(head.data() + 8) == box_type("hdlr"))
            return 4;
        if (te::load_be32(head.data() + 4) == box_type("hdlr"))
            return 0;
        throw std::runtime_error("MP4: the file's metadata is damaged and cannot be read");
    }

    const te::byte_source_i& m_source;
    std::size_t m_count = 0;
};

// True when `root` is a QuickTime movie from before "ftyp" boxes (1.x to
// 5 of the QuickTime player): no "ftyp", and a first box of a type such a
// movie begins with.
bool is_classic_quicktime(const atom_t& root)
{
    if (root.children.empty() || root.find({box_type("ftyp")}))
        return false;
    const std::uint32_t first = root.children.front().type;
    return std::find(classic_first_boxes.begin(), classic_first_boxes.end(), first) != classic_first_boxes.end();
}

std::uint32_t find_brand(const te::byte_source_i& source, const atom_t& root)
{
    if (is_classic_quicktime(root))
        return box_type("qt  ");
    const atom_t* ftyp = root.find({box_type("ftyp")});
    if (!ftyp || ftyp->size >= max_ftyp_size || ftyp->size < 16)
        return 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ftyp->size));
    if (!source.read(ftyp->offset, bytes))
        return 0;
    const auto accepted = [](std::uint32_t b) {
        return std::find(accepted_brands.begin(), accepted_brands.end(), b) != accepted_brands.end();
    };
    // The major brand, then the compatible ones (from byte 16): the last
    // accepted one wins.
    std::uint32_t brand = accepted(te::load_be32(bytes.data() + 8)) ? te::load_be32(bytes.data() + 8) : 0;
    for (std::size_t at = 16; at + 4 <= bytes.size(); at += 4) {
        const std::uint32_t b = te::load_be32(bytes.data() + at);
        if (accepted(b))
            brand = b;
    }
    return brand;
}

void collect(const atom_t& box, std::uint32_t type, std::vector<const atom_t*>& out)
{
    for (const atom_t& child : box.children) {
        if (child.type == type)
            out.push_back(&child);
        collect(child, type, out);
    }
}

}  // namespace

const atom_t* atom_t::find(std::initializer_list<std::uint32_t> types) const
{
    const atom_t* at = this;
    for (const std::uint32_t type : types) {
        const auto child = std::find_if(at->children.begin(), at->children.end(),
                                        [type](const atom_t& c) { return c.type == type; });
        if (child == at->children.end())
            return nullptr;
        at = &*child;
    }
    return at;
}

std::vector<const atom_t*> atom_t::find_all(std::uint32_t type) const
{
    std::vector<const atom_t*> found;
    collect(*this, type, found);
    return found;
}

platform::result<atom_tree> load_tree(const te::byte_source_i& source)
{
    try {
        atom_tree tree;
        tree.root.size = source.size();
        tree_reader(source).read_children(tree.root, 0, source.size(), 0);
        tree.brand = find_brand(source, tree.root);
        return tree;
    } catch (const std::runtime_error& e) {
        return platform::result<atom_tree>::failure(EBADMSG, e.what());
    }
}

}  // namespace prop::mp4
