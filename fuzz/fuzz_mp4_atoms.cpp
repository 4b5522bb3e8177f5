// Fuzz target: the MP4 box tree reader, with every box checked to lie in
// its parent, then the item-list editor on the item list it found.
#include "metadata/metadata_edits.h"
#include "metadata/mp4_atoms.h"
#include "metadata/mp4_items.h"
#include "metadata/property_key.h"

#include <cstdlib>
#include <string>

namespace {

// Recurses only after a child has passed, so each box below the root is held within all its
// ancestors; the root itself is not compared with the input.
void check_inside(const prop::mp4::atom_t& box)
{
    // Bounds may touch: in a parent spanning 0 to 100, a child ending at 100 passes and one ending
    // at 101 aborts. Siblings are not compared with each other.
    for (const prop::mp4::atom_t& child : box.children)
        if (child.offset < box.offset || child.end() > box.end() || child.size < child.header)
            std::abort();
        else
            check_inside(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const te::memory_source source(bytes);
    const auto tree = prop::mp4::load_tree(source);
    if (!tree)
        return 0;
    check_inside(tree->root);
    const auto* ilst = tree->root.find({prop::mp4::box_type("moov"), prop::mp4::box_type("udta"),
                                        prop::mp4::box_type("meta"), prop::mp4::box_type("ilst")});
    if (!ilst)
        return 0;
    // Built once and reused for every input; the tag key is both added to and removed from, with
    // different texts.
    static const prop::metadata_edits edits = [] {
        prop::metadata_edits e;
        e.values.set_string(prop::title, "fuzz");
        e.values.set_string(prop::tag, "t");
        e.removed.set_string(prop::tag, "x");
        e.values.set_pair(prop::track, 1, 2);
        e.removed.set_int(prop::rating, 1);
        return e;
    }();
    // subspan does not check its range, so this relies on check_inside having run first.
    const auto list = prop::mp4::build_item_list(bytes.subspan(ilst->offset, ilst->size), edits);
    // A refused list is accepted; one that is built needs at least the 8 bytes of a box's size and
    // type.
    if (list && list->size() < 8)
        std::abort();
    return 0;
}
