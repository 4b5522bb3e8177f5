// metadata/mp4_writer.cpp: the MP4 metadata writer. A plan of splices (byte
// ranges of the original replaced by new bytes) and chunk-offset tables is
// made and checked first; then the original is streamed into a staged file
// with the splices put in and every table entry moved by the bytes that
// were inserted or removed before the chunk it points at.
#include "metadata/mp4_writer.h"

#include "foundation/date.h"
#include "foundation/file_path.h"
#include "metadata/byte_order.h"
#include "metadata/edit_check.h"
#include "metadata/file_source.h"
#include "metadata/metadata_edits.h"
#include "metadata/mp4_atoms.h"
#include "metadata/mp4_items.h"
#include "metadata/property_key.h"
#include "platform/staged_file.h"
#include "platform/temp_ledger.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace prop::mp4 {
namespace {

constexpr std::uint64_t max_item_list = 1 << 20;
constexpr std::uint64_t max_xmp_packet = 1 << 20;
constexpr std::uint64_t slack_step = 1024;
constexpr std::size_t copy_chunk = 1 << 20;
constexpr std::array<std::uint8_t, 16> xmp_uuid = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                                   0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

// A reason to leave the file alone, found before anything was written.
class refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes [offset, offset + old_length) of the original become `bytes`.
struct splice {
    std::uint64_t offset = 0;
    std::uint64_t old_length = 0;
    std::vector<std::uint8_t> bytes;

    std::int64_t delta() const { return static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(old_length); }
};

// The entries of one "stco" (4-byte) or "co64" (8-byte) table.
struct offset_table {
    std::uint64_t offset = 0;  // first entry
    std::uint64_t count = 0;
    unsigned entry_size = 4;

    std::uint64_t end() const { return offset + count * entry_size; }
};

struct plan {
    std::vector<splice> splices;
    std::vector<offset_table> tables;

    // Where the byte at `x` of the original lands in the new file.
    std::uint64_t moved(std::uint64_t x) const
    {
        std::int64_t shift = 0;
        for (const splice& s : splices)
            if (s.offset + s.old_length <= x)
                shift += s.delta();
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(x) + shift);
    }

    bool moves_anything() const
    {
        return std::any_of(splices.begin(), splices.end(), [](const splice& s) { return s.delta() != 0; });
    }
};

std::vector<std::uint8_t> read_bytes(const te::byte_source_i& source, std::uint64_t offset, std::uint64_t size)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!source.read(offset, bytes))
        throw refusal("MP4: the file could not be read at " + std::to_string(offset));
    return bytes;
}

// The new item-list bytes for the region of the present list and the free
// boxes beside it: exactly the region when they fit, else grown to whole
// KiB with a free box.
splice replace_item_list(const atom_t& meta, const atom_t& ilst, std::vector<std::uint8_t> list)
{
    const auto& siblings = meta.children;
    const auto at = static_cast<std::size_t>(&ilst - siblings.data());
    std::uint64_t start = ilst.offset;
    std::uint64_t end = ilst.end();
    if (at > 0 && siblings[at - 1].type == box_type("free"))
        start = siblings[at - 1].offset;
    if (at + 1 < siblings.size() && siblings[at + 1].type == box_type("free"))
        end = siblings[at + 1].end();
    const std::uint64_t region = end - start;
    if (list.size() + 8 <= region)
        append_free_box(list, region - list.size());
    else if (list.size() != region)
        append_free_box(list, 8 + (slack_step - list.size() % slack_step) % slack_step);
    return {start, region, std::move(list)};
}

// A box of `type` holding `payload` after `prefix` (version and flags, a
// handler): the wrappers of a new item list.
std::vector<std::uint8_t> wrap(std::uint32_t type, const std::vector<std::uint8_t>& prefix,
                               const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> box(8 + prefix.size() + payload.size());
    std::copy(prefix.begin(), prefix.end(), box.begin() + 8);
    std::copy(payload.begin(), payload.end(), box.begin() + 8 + static_cast<std::ptrdiff_t>(prefix.size()));
    store_be32(box.data(), static_cast<std::uint32_t>(box.size()));
    store_be32(box.data() + 4, type);
    return box;
}

// Version and flags, then the 33-byte "hdlr" of an iTunes item list.
std::vector<std::uint8_t> meta_prefix()
{
    std::vector<std::uint8_t> prefix(4 + 33, 0);
    std::uint8_t* hdlr = prefix.data() + 4;
    store_be32(hdlr, 33);
    store_be32(hdlr + 4, box_type("hdlr"));
    store_be32(hdlr + 16, box_type("mdir"));
    store_be32(hdlr + 20, box_type("appl"));
    return prefix;
}

// Grows the size fields of `boxes` by `delta` (splices of their headers).
void grow_sizes(plan& p, const std::vector<const atom_t*>& boxes, std::int64_t delta)
{
    if (delta == 0)
        return;
    for (const atom_t* box : boxes) {
        if (box->to_end)
            continue;  // stored as 0: it still runs to the end of the file
        const std::uint64_t size = static_cast<std::uint64_t>(static_cast<std::int64_t>(box->size) + delta);
        if (box->has_large_size()) {
            std::vector<std::uint8_t> field(8);
            store_be64(field.data(), size);
            p.splices.push_back({box->offset + 8, 8, field});
            continue;
        }
        if (size > 0xFFFFFFFFu)
            throw refusal("MP4: a box would pass 4 GiB, which its 32-bit size cannot hold");
        std::vector<std::uint8_t> field(4);
        store_be32(field.data(), static_cast<std::uint32_t>(size));
        p.splices.push_back({box->offset, 4, field});
    }
}

void plan_item_list(plan& p, const te::byte_source_i& source, const atom_t& moov, const metadata_edits& edits)
{
    const atom_t* udta = moov.find({box_type("udta")});
    const atom_t* meta = udta ? udta->find({box_type("meta")}) : nullptr;
    const atom_t* ilst = meta ? meta->find({box_type("ilst")}) : nullptr;
    std::vector<std::uint8_t> present;
    if (ilst) {
        if (ilst->size >= max_item_list)
            throw refusal("MP4: the item list of " + std::to_string(ilst->size) + " bytes is too large to rewrite");
        present = read_bytes(source, ilst->offset, ilst->size);
        if (ilst->has_large_size())
            throw refusal("MP4: an item list with a 64-bit size is not supported");
    }
    auto list = build_item_list(present, edits);
    if (!list)
        throw refusal("MP4: the item list holds a damaged item");
    if (ilst) {
        splice s = replace_item_list(*meta, *ilst, std::move(*list));
        const std::int64_t delta = s.delta();
        p.splices.push_back(std::move(s));
        grow_sizes(p, {&moov, udta, meta}, delta);
        return;
    }
    // No list yet: put it last into "meta", or a new "meta" first into
    // "udta", or a new "udta" first into "moov".
    if (meta) {
        p.splices.push_back({meta->end(), 0, std::move(*list)});
        grow_sizes(p, {&moov, udta, meta}, p.splices.back().delta());
        return;
    }
    std::vector<std::uint8_t> bytes = wrap(box_type("meta"), meta_prefix(), *list);
    if (udta) {
        p.splices.push_back({udta->first_child, 0, std::move(bytes)});
        grow_sizes(p, {&moov, udta}, p.splices.back().delta());
        return;
    }
    p.splices.push_back({moov.first_child, 0, wrap(box_type("udta"), {}, bytes)});
    grow_sizes(p, {&moov}, p.splices.back().delta());
}

// The texts a QuickTime movie keeps in its user data beside the item list
// ("\xA9nam", "\xA9ART" ... right in moov/udta), which FFmpeg and the
// program read: each one `edits` set or remove becomes a zeroed "free" box
// of its size, so the item list's text is the one readers show and no
// replaced text stays. Nothing moves.
void plan_user_data_texts(plan& p, const atom_t& moov, const metadata_edits& edits)
{
    const atom_t* udta = moov.find({box_type("udta")});
    if (udta == nullptr)
        return;
    for (const atom_t& child : udta->children) {
        if (!edits_text_item(child.type, edits) || child.size < 8 || child.size > 0xFFFFFFFFu)
            continue;
        std::vector<std::uint8_t> free(static_cast<std::size_t>(child.size), 0);
        store_be32(free.data(), static_cast<std::uint32_t>(child.size));
        store_be32(free.data() + 4, box_type("free"));
        p.splices.push_back({child.offset, child.size, std::move(free)});
    }
}

const atom_t* find_xmp_box(const te::byte_source_i& source, const atom_t& root)
{
    for (const atom_t& box : root.children) {
        if (box.type != box_type("uuid") || box.size < box.header + 16)
            continue;
        std::array<std::uint8_t, 16> id{};
        if (source.read(box.offset + box.header, id) && id == xmp_uuid)
            return &box;
    }
    return nullptr;
}

void plan_xmp_box(plan& p, const te::byte_source_i& source, const atom_t& root, const metadata_edits& edits,
                  const prop::xmp_io::write_options& options)
{
    const atom_t* box = find_xmp_box(source, root);
    std::string packet;
    if (box) {
        const std::uint64_t size = box->size - box->header - 16;
        if (size >= max_xmp_packet)
            return;  // a packet this large is left as it is
        const std::vector<std::uint8_t> bytes = read_bytes(source, box->offset + box->header + 16, size);
        packet.assign(bytes.begin(), bytes.end());
    }
    // A packet that still fits keeps its box's size: nothing behind it moves.
    const platform::result<std::string> updated = prop::xmp_io::update(packet, edits, options, packet.size());
    if (!updated)
        throw refusal("MP4: the XMP packet could not be parsed or written");
    std::vector<std::uint8_t> payload(xmp_uuid.begin(), xmp_uuid.end());
    payload.insert(payload.end(), updated->begin(), updated->end());
    std::vector<std::uint8_t> bytes = wrap(box_type("uuid"), {}, payload);
    if (box) {
        p.splices.push_back({box->offset, box->size, std::move(bytes)});
        return;
    }
    // A last box stored with size 0 runs to the end of the file: a new box
    // behind it would become part of it, so the new box goes before it.
    if (!root.children.empty() && root.children.back().to_end) {
        p.splices.push_back({root.children.back().offset, 0, std::move(bytes)});
        return;
    }
    p.splices.push_back({root.size, 0, std::move(bytes)});
}

// The Created date an edit asks for, also one after today (which readers
// take for none: a clock shifted forward); the zero date when it asks none.
te::date_t asked_created(const metadata_edits& edits)
{
    const auto entries = edits.values.entries_of(prop::created);
    return entries.empty() ? te::date_t() : te::date_t::from_seconds_since_2000(entries.front().value.i);
}

// A date edit also goes into the creation times of the movie, of each track
// and of each track's media ("mvhd", "tkhd", "mdhd"), which players and
// file managers show as the video's date. They take the date as the reader
// reads it back (seconds since 1904-01-01 as a clock time), so a date moved
// by some hours moves there by as much. Same-sized splices: nothing moves. A
// box of a version this writer does not know, or a version-0 box whose 32
// bits cannot hold the date (after 2040), keeps its time.
void plan_creation_times(plan& p, const te::byte_source_i& source, const atom_t& moov, te::date_t created)
{
    static const std::uint64_t epoch = te::date_t::from_civil({1904, 1, 1, 0, 0, 0, 0})->value();
    if (created.value() < epoch)
        return;  // also the zero date: no date asked
    const std::uint64_t seconds = (created.value() - epoch) / 10'000'000;
    for (const std::uint32_t type : {box_type("mvhd"), box_type("tkhd"), box_type("mdhd")}) {
        for (const atom_t* box : moov.find_all(type)) {
            const std::uint64_t payload = box->offset + box->header;
            if (box->size < box->header + 12)
                continue;
            const std::uint8_t version = read_bytes(source, payload, 1)[0];
            if (version == 1 && box->size >= box->header + 20) {
                std::vector<std::uint8_t> field(8);
                store_be64(field.data(), seconds);
                p.splices.push_back({payload + 4, 8, std::move(field)});
            } else if (version == 0 && seconds <= 0xFFFFFFFFu) {
                std::vector<std::uint8_t> field(4);
                store_be32(field.data(), static_cast<std::uint32_t>(seconds));
                p.splices.push_back({payload + 4, 4, std::move(field)});
            }
        }
    }
}

void add_tables(plan& p, const te::byte_source_i& source, const atom_t& moov)
{
    for (const auto& [type, entry_size] : {std::pair{box_type("stco"), 4u}, std::pair{box_type("co64"), 8u}}) {
        for (const atom_t* box : moov.find_all(type)) {
            const std::vector<std::uint8_t> head = read_bytes(source, box->offset + box->header, 8);
            offset_table table{box->offset + box->header + 8, te::load_be32(head.data() + 4), entry_size};
            if (box->size < box->header + 8 || table.count > (box->size - box->header - 8) / entry_size)
                throw refusal("MP4: a chunk offset table is longer than its box");
            p.tables.push_back(table);
        }
    }
}

// Calls `visit` with each chunk of whole entries of `table`, read from
// `source`, patched to their new offsets; throws a refusal for an entry
// that no longer fits its 32 bits.
template <class Visit>
void patched_entries(const plan& p, const te::byte_source_i& source, const offset_table& table, Visit visit)
{
    const std::uint64_t per_chunk = copy_chunk / table.entry_size;
    for (std::uint64_t first = 0; first < table.count; first += per_chunk) {
        const std::uint64_t n = std::min(per_chunk, table.count - first);
        std::vector<std::uint8_t> bytes = read_bytes(source, table.offset + first * table.entry_size, n * table.entry_size);
        for (std::uint8_t* e = bytes.data(); e < bytes.data() + bytes.size(); e += table.entry_size) {
            if (table.entry_size == 8) {
                store_be64(e, p.moved(te::load_be64(e)));
                continue;
            }
            const std::uint64_t moved = p.moved(te::load_be32(e));
            if (moved > 0xFFFFFFFFu)
                throw refusal("MP4: a chunk offset would pass 4 GiB in a 32-bit table");
            store_be32(e, static_cast<std::uint32_t>(moved));
        }
        visit(bytes);
    }
}

void check_plan(plan& p, const te::byte_source_i& source)
{
    std::sort(p.splices.begin(), p.splices.end(), [](const splice& a, const splice& b) { return a.offset < b.offset; });
    if (!p.moves_anything())
        p.tables.clear();  // every chunk keeps its place
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (const splice& s : p.splices)
        ranges.emplace_back(s.offset, s.offset + s.old_length);
    for (const offset_table& t : p.tables) {
        ranges.emplace_back(t.offset, t.end());
        patched_entries(p, source, t, [](const std::vector<std::uint8_t>&) {});  // overflow check only
    }
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second)
            throw refusal("MP4: the changed boxes overlap");
}

plan make_plan(const te::byte_source_i& source, const metadata_edits& edits, const prop::xmp_io::write_options& options)
{
    const auto tree = load_tree(source);
    if (!tree)
        throw refusal(tree.text());
    if (tree->brand == 0)
        throw refusal("MP4: not an MP4 or QuickTime file of a known brand");
    const auto moovs = tree->root.find_all(box_type("moov"));
    if (moovs.size() != 1 || !tree->root.find({box_type("moov")}))
        throw refusal("MP4: the file has " + std::to_string(moovs.size()) + " movie boxes instead of one");
    const atom_t& moov = *moovs.front();
    if (tree->root.find({box_type("moof")}) || moov.find({box_type("mvex")}))
        throw refusal("MP4: fragmented files are not written");
    plan p;
    plan_item_list(p, source, moov, edits);
    plan_user_data_texts(p, moov, edits);
    plan_xmp_box(p, source, tree->root, edits, options);
    plan_creation_times(p, source, moov, asked_created(edits));
    add_tables(p, source, moov);
    check_plan(p, source);
    return p;
}

platform::io_result copy_range(const te::byte_source_i& source, std::uint64_t from, std::uint64_t to,
                               platform::write_file_i& out)
{
    std::vector<std::uint8_t> buffer;
    for (std::uint64_t at = from; at < to;) {
        const std::uint64_t n = std::min<std::uint64_t>(copy_chunk, to - at);
        buffer.resize(static_cast<std::size_t>(n));
        if (!source.read(at, buffer))
            return {EIO};
        if (const platform::io_result r = out.write(buffer.data(), buffer.size()); !r)
            return r;
        at += n;
    }
    return platform::io_result::success();
}

// Streams the original with the plan applied into `out`.
platform::io_result write_planned(const plan& p, const te::byte_source_i& source, platform::write_file_i& out)
{
    struct event {
        std::uint64_t offset;
        const splice* s;
        const offset_table* t;
    };
    std::vector<event> events;
    for (const splice& s : p.splices)
        events.push_back({s.offset, &s, nullptr});
    for (const offset_table& t : p.tables)
        events.push_back({t.offset, nullptr, &t});
    std::stable_sort(events.begin(), events.end(), [](const event& a, const event& b) { return a.offset < b.offset; });
    std::uint64_t cursor = 0;
    for (const event& e : events) {
        if (const platform::io_result r = copy_range(source, cursor, e.offset, out); !r)
            return r;
        if (e.s) {
            if (const platform::io_result r = out.write(e.s->bytes.data(), e.s->bytes.size()); !r)
                return r;
            cursor = e.offset + e.s->old_length;
            continue;
        }
        platform::io_result r;
        patched_entries(p, source, *e.t, [&](const std::vector<std::uint8_t>& bytes) {
            if (r)
                r = out.write(bytes.data(), bytes.size());
        });
        if (!r)
            return r;
        cursor = e.t->end();
    }
    return copy_range(source, cursor, source.size(), out);
}

}  // namespace

platform::result<prop::xmp_io::write_notice> update(const te::file_path& path, const metadata_edits& edits,
                                                    const prop::xmp_io::write_options& options, platform::write_fs_i& fs)
{
    using written = platform::result<prop::xmp_io::write_notice>;
    const std::string name = path.str();
    if (!platform::check_replaceable(platform::write_target(name)))
        return written::failure(EACCES, "MP4: the file " + name + " is read-only");
    const te::file_source source(platform::write_target(name));
    if (!source.is_open())
        return written::failure(EIO, "MP4: the file " + name + " cannot be read");
    metadata_edits checked = edits;
    const te::edit_check check = te::check_edits(checked);
    if (!check.ok)
        return written::failure(EINVAL, "MP4: " + check.error);
    try {
        const plan p = make_plan(source, checked, options);
        platform::staged_file staged(fs, name);
        platform::io_result r = staged.open();
        // Listed while it exists: a run killed now leaves it for the next start.
        std::optional<platform::listed_temp> listed;
        if (r)
            listed.emplace(staged.temp_path());
        if (r)
            r = write_planned(p, source, staged.file());
        if (r)
            r = staged.commit();
        if (!r)
            return written::failure(r.error, "MP4: the file could not be written: " + r.text());
        return prop::xmp_io::write_notice{check.notice};
    } catch (const refusal& e) {
        return written::failure(EBADMSG, e.what());
    }
}

}  // namespace prop::mp4
