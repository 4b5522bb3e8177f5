// metadata/xmp_in_avi.cpp: the XMP packet of an AVI, found and replaced
// among the chunks of its first RIFF form.
//
// The packet is the "_PMX" chunk of the form "RIFF" "AVI ". The picture and
// sound chunks never move: OpenDML indexes hold file offsets, so a packet
// goes where nothing follows it. A new packet no longer than the old one
// takes the old chunk's place and size (white space before the packet's
// end fills it); a longer one, or the first one, is appended at the end of
// the form when the form ends the file (the old chunk, if any, becomes
// "JUNK", its bytes zeroed). A form followed by another ("AVIX") takes no longer packet.
//
// Other readers walk the chunks and take the form's size on trust no more
// than that: a form whose chunks end the file although its size says less
// or more (a writer that counted its own header, or left its index out) is
// taken as ending the file, and its size is set right when it grows. Bytes
// after a form whose chunks end where its size says, which do not walk as
// chunks (a writer's leftovers), are no part of it: a packet that grows the
// form goes before them, and they stay as they are.
#include "metadata/xmp_placement.h"

#include <algorithm>
#include <cstring>

namespace prop::xmp_io {

namespace {

std::uint32_t riff_le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16
           | std::uint32_t{b[at + 3]} << 24;
}

void put_riff_le32(std::uint8_t* to, std::uint64_t v)
{
    for (int i = 0; i < 4; ++i)
        to[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The first form's end and its "_PMX" chunk (start and data size), if any.
struct avi_layout {
    std::size_t form_end = 0;
    bool has_packet = false;
    std::size_t packet_chunk = 0;
    std::size_t packet_size = 0;
    // Bytes after the form that are neither chunks nor another form (a
    // writer's leftovers, which players ignore): kept as they are, after
    // the form.
    bool trailing = false;
};

// None for bytes that are no AVI whose first form's chunks walk cleanly
// (up to its stated end, or to the end of the file), or that hold two
// packets.
std::optional<avi_layout> read_avi_layout(std::span<const std::uint8_t> avi)
{
    if (avi.size() < 12 || std::memcmp(avi.data(), "RIFF", 4) != 0 || std::memcmp(avi.data() + 8, "AVI ", 4) != 0)
        return std::nullopt;
    avi_layout layout;
    const std::uint64_t stated_end = 8 + std::uint64_t{riff_le32(avi, 4)};
    if (stated_end < 12)
        return std::nullopt;
    // The chunks are walked up to the next form ("RIFF", which must start
    // where the first form says it ends) or to the end of the file.
    const auto next_form_at = [&](std::size_t at) {
        return avi.size() - at >= 4 && std::memcmp(avi.data() + at, "RIFF", 4) == 0;
    };
    std::size_t at = 12;
    // Where the walk stood when it reached the stated end exactly: what
    // follows there may be leftovers rather than chunks.
    std::optional<avi_layout> at_stated_end;
    const auto not_a_chunk = [&]() -> std::optional<avi_layout> {
        if (!at_stated_end)
            return std::nullopt;
        at_stated_end->form_end = static_cast<std::size_t>(stated_end);
        at_stated_end->trailing = true;
        return at_stated_end;
    };
    while (at < avi.size() && !next_form_at(at)) {
        if (at == stated_end)
            at_stated_end = layout;
        if (avi.size() - at < 8)
            return not_a_chunk();
        const std::uint64_t size = riff_le32(avi, at + 4);
        if (size > avi.size() - at - 8)
            return not_a_chunk();
        if (std::memcmp(avi.data() + at, "_PMX", 4) == 0) {
            if (layout.has_packet)
                return at_stated_end ? not_a_chunk() : std::nullopt;
            layout.has_packet = true;
            layout.packet_chunk = at;
            layout.packet_size = static_cast<std::size_t>(size);
        }
        at += 8 + static_cast<std::size_t>(size) + static_cast<std::size_t>(size & 1);
    }
    // A last chunk of odd size may lack its pad byte.
    layout.form_end = std::min(at, avi.size());
    if (layout.form_end != stated_end && layout.form_end != avi.size())
        return std::nullopt;  // a next form, but not where the first says it ends
    return layout;
}

// `packet` made `size` bytes long with white space before its end marker;
// none when it is longer or has no end marker.
std::optional<std::string> packet_of_size(std::string_view packet, std::size_t size)
{
    const auto end = packet.rfind("<?xpacket end");
    if (packet.size() > size || end == std::string_view::npos)
        return std::nullopt;
    std::string text(packet);
    text.insert(end, size - packet.size(), ' ');
    return text;
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view packet)
{
    out.insert(out.end(), {'_', 'P', 'M', 'X', 0, 0, 0, 0});
    put_riff_le32(out.data() + out.size() - 4, packet.size());
    out.insert(out.end(), packet.begin(), packet.end());
    if (packet.size() % 2 == 1)
        out.push_back(0);
}

}  // namespace

std::string avi_sidecar_reason(std::span<const std::uint8_t> avi)
{
    const auto layout = read_avi_layout(avi);
    if (layout && !layout->trailing && layout->form_end != avi.size())
        return "another RIFF form follows its first one (a large AVI), which a longer packet would move";
    return {};
}

std::optional<std::string> avi_packet(std::span<const std::uint8_t> avi)
{
    const auto layout = read_avi_layout(avi);
    if (!layout)
        return std::nullopt;
    if (!layout->has_packet)
        return std::string();
    return std::string(reinterpret_cast<const char*>(avi.data()) + layout->packet_chunk + 8, layout->packet_size);
}

std::optional<std::vector<std::uint8_t>> avi_with_packet(std::span<const std::uint8_t> avi, std::string_view packet)
{
    const auto layout = read_avi_layout(avi);
    if (!layout)
        return std::nullopt;
    std::vector<std::uint8_t> out(avi.begin(), avi.end());
    if (layout->has_packet) {
        if (const auto same_size = packet_of_size(packet, layout->packet_size)) {
            std::memcpy(out.data() + layout->packet_chunk + 8, same_size->data(), same_size->size());
            return out;
        }
    }
    const std::uint64_t form_size = layout->form_end - 8 + 8 + packet.size() + packet.size() % 2;
    if ((layout->form_end != avi.size() && !layout->trailing) || form_size > 0xFFFFFFFFu)
        return std::nullopt;
    if (layout->has_packet) {
        // Given up: its texts must not stay readable in the file.
        std::memcpy(out.data() + layout->packet_chunk, "JUNK", 4);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(layout->packet_chunk + 8), layout->packet_size, 0);
    }
    // The leftovers after the form follow it still, byte for byte.
    const std::vector<std::uint8_t> after(out.begin() + static_cast<std::ptrdiff_t>(layout->form_end), out.end());
    out.resize(layout->form_end);
    put_chunk(out, packet);
    put_riff_le32(out.data() + 4, form_size);
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

namespace {

// A top-level "LIST" "INFO" chunk of the first form (start and whole
// size with its pad byte) and the "JUNK" chunks right after it (their
// whole size).
struct avi_info {
    std::size_t list = 0;
    std::size_t list_size = 0;
    std::size_t junk_after = 0;
};

// Every top-level "LIST" "INFO" chunk of the first form, in file order.
std::vector<avi_info> find_avi_infos(std::span<const std::uint8_t> avi, const avi_layout& layout)
{
    std::vector<avi_info> infos;
    bool after_info = false;
    for (std::size_t at = 12; at + 8 <= layout.form_end;) {
        const std::size_t size = riff_le32(avi, at + 4);
        const std::size_t whole = std::min(8 + size + (size & 1), layout.form_end - at);
        if (after_info && std::memcmp(avi.data() + at, "JUNK", 4) == 0 && whole == 8 + size + (size & 1)) {
            infos.back().junk_after += whole;
        } else if (size >= 4 && std::memcmp(avi.data() + at, "LIST", 4) == 0
                   && std::memcmp(avi.data() + at + 8, "INFO", 4) == 0) {
            infos.push_back({at, whole, 0});
            after_info = true;
        } else {
            after_info = false;
        }
        at += whole;
    }
    return infos;
}

// `chunks` with an INFO text chunk `id` holding `text` (NUL-ended).
void put_info_text(std::vector<std::uint8_t>& chunks, const std::string& id, const std::string& text)
{
    const std::size_t size = text.size() + 1;
    chunks.insert(chunks.end(), id.begin(), id.end());
    chunks.insert(chunks.end(), {0, 0, 0, 0});
    put_riff_le32(chunks.data() + chunks.size() - 4, size);
    chunks.insert(chunks.end(), text.begin(), text.end());
    chunks.resize(chunks.size() + 1 + (size & 1), 0);
}

// The "LIST" "INFO" chunk `list` (whole) with the texts of each of
// `texts`' chunk ids replaced by one holding its text (where the first
// one stood, or last), or dropped for an empty text. None when its chunks
// do not walk.
std::optional<std::vector<std::uint8_t>> info_with_texts(std::span<const std::uint8_t> list, const info_texts& texts)
{
    std::vector<std::uint8_t> chunks;
    std::vector<bool> placed;
    for (const auto& [id, text] : texts)
        placed.push_back(text.empty() || id.size() != 4);
    const std::size_t end = 8 + riff_le32(list, 4);
    if (end > list.size())
        return std::nullopt;
    std::size_t at = 12;
    for (; at + 8 <= end;) {
        const std::size_t size = riff_le32(list, at + 4);
        if (size > end - at - 8)
            return std::nullopt;
        const std::size_t whole = std::min(8 + size + (size & 1), end - at);
        const auto change = std::find_if(texts.begin(), texts.end(), [&](const auto& t) {
            return t.first.size() == 4 && std::memcmp(list.data() + at, t.first.data(), 4) == 0;
        });
        if (change == texts.end()) {
            chunks.insert(chunks.end(), list.begin() + static_cast<std::ptrdiff_t>(at),
                          list.begin() + static_cast<std::ptrdiff_t>(at + whole));
        } else if (const auto i = static_cast<std::size_t>(change - texts.begin()); !placed[i]) {
            put_info_text(chunks, change->first, change->second);
            placed[i] = true;
        }
        at += whole;
    }
    if (at != end)
        return std::nullopt;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!placed[i])
            put_info_text(chunks, texts[i].first, texts[i].second);
    std::vector<std::uint8_t> out{'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F', 'O'};
    put_riff_le32(out.data() + 4, 4 + chunks.size());
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

}  // namespace

std::optional<std::string> avi_info_text(std::span<const std::uint8_t> avi, const std::string& id)
{
    const auto layout = read_avi_layout(avi);
    if (!layout)
        return std::nullopt;
    const std::vector<avi_info> infos = find_avi_infos(avi, *layout);
    if (infos.empty())
        return std::nullopt;
    const avi_info& info = infos.front();
    std::string title;
    const std::size_t end = std::min(info.list + 8 + std::size_t{riff_le32(avi, info.list + 4)}, layout->form_end);
    for (std::size_t at = info.list + 12; at + 8 <= end;) {
        const std::size_t size = std::min<std::size_t>(riff_le32(avi, at + 4), end - at - 8);
        if (id.size() == 4 && std::memcmp(avi.data() + at, id.data(), 4) == 0) {
            const auto text = reinterpret_cast<const char*>(avi.data() + at + 8);
            title.assign(text, strnlen(text, size));
        }
        at += 8 + size + (size & 1);
    }
    return title;
}

namespace {

// Puts `list` over the INFO list `info` of `out` and the "JUNK" after it,
// filling what is left with one zeroed "JUNK"; false, changing nothing,
// when it does not fit there.
bool put_info_in_place(std::vector<std::uint8_t>& out, const avi_info& info, const std::vector<std::uint8_t>& list)
{
    const std::size_t room = info.list_size + info.junk_after;
    if (list.size() != room && list.size() + 8 > room)
        return false;
    const auto at = out.begin() + static_cast<std::ptrdiff_t>(info.list);
    std::fill_n(at, room, 0);
    std::copy(list.begin(), list.end(), at);
    if (list.size() < room) {
        std::memcpy(out.data() + info.list + list.size(), "JUNK", 4);
        put_riff_le32(out.data() + info.list + list.size() + 4, room - list.size() - 8);
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> avi_with_info(std::span<const std::uint8_t> avi, const info_texts& texts)
{
    const auto layout = read_avi_layout(avi);
    if (!layout)
        return std::nullopt;
    std::vector<std::uint8_t> out(avi.begin(), avi.end());
    const std::vector<avi_info> infos = find_avi_infos(avi, *layout);
    std::vector<std::vector<std::uint8_t>> lists;
    for (const avi_info& info : infos) {
        auto list = info_with_texts(avi.subspan(info.list, info.list_size), texts);
        if (!list)
            return std::nullopt;
        lists.push_back(std::move(*list));
    }
    // Where a file holds several INFO lists, readers differ in the one
    // they take: each takes the edit in its own place, or none does.
    bool in_place = true;
    for (std::size_t i = 0; i < infos.size() && in_place; ++i)
        in_place = put_info_in_place(out, infos[i], lists[i]);
    if (in_place)
        return out;
    if (infos.size() > 1)
        return std::nullopt;
    const std::uint64_t form_size = layout->form_end - 8 + lists[0].size();
    if ((layout->form_end != avi.size() && !layout->trailing) || form_size > 0xFFFFFFFFu)
        return std::nullopt;
    // Too long for its place: the old list becomes zeroed "JUNK" and the
    // new one ends the form, before any leftovers.
    out.assign(avi.begin(), avi.end());
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(infos[0].list + 8), infos[0].list_size - 8, 0);
    std::memcpy(out.data() + infos[0].list, "JUNK", 4);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(layout->form_end), lists[0].begin(), lists[0].end());
    put_riff_le32(out.data() + 4, form_size);
    return out;
}

}  // namespace prop::xmp_io
