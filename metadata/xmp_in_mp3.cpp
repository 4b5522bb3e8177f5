// metadata/xmp_in_mp3.cpp: the XMP packet of an MP3, found and replaced in
// its ID3v2 tag.
//
// The packet is a "PRIV" frame owned by "XMP" in an ID3v2.3 or v2.4 tag at
// the start of the file. A new packet replaces that frame or follows the
// tag's last frame; every other frame keeps its bytes and its order, the
// ID3v1 block at the end and the audio are kept as they were, and the tag
// keeps its size while the frames fit in it (its padding shrinks), so the
// audio does not move. A file without an ID3v2 tag gets a v2.3 tag that
// holds the packet alone. An extended header stays as it was but for what
// it says of the frames: its padding size (v2.3) and its CRC are made
// anew.
#include "metadata/xmp_placement.h"

#include "foundation/digests.h"
#include "foundation/text.h"
#include "metadata/media_scanner.h"
#include "metadata/mp3_end_tags.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace prop::xmp_io {

namespace {

constexpr std::size_t id3_header_size = 10;
constexpr std::uint8_t id3_xmp_owner[] = {'X', 'M', 'P', 0};
// Room left for later frames when the tag has to grow.
constexpr std::size_t id3_grown_padding = 1024;
constexpr std::uint32_t id3_max_size = (1u << 28) - 1;

std::optional<std::uint32_t> id3_syncsafe(std::span<const std::uint8_t> b, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (b[at + i] & 0x80)
            return std::nullopt;
        v = v << 7 | b[at + i];
    }
    return v;
}

void put_id3_number(std::vector<std::uint8_t>& out, std::uint32_t v, bool syncsafe_form)
{
    if (syncsafe_form)
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 21 & 0x7F), static_cast<std::uint8_t>(v >> 14 & 0x7F),
                               static_cast<std::uint8_t>(v >> 7 & 0x7F), static_cast<std::uint8_t>(v & 0x7F)});
    else
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// One frame of the tag, whole (header and data).
struct id3_frame {
    std::span<const std::uint8_t> whole;
    bool is_xmp = false;
};

// The ID3v2 tag at the start of an MP3: its version (3 or 4), size (after
// the header) and frames; version 0 and no frames when the file has none.
struct id3_layout {
    std::uint8_t version = 0;
    std::size_t size = 0;
    std::vector<id3_frame> frames;
    // The extended header, whole (empty when there is none), and where in
    // it the padding size (v2.3) and the CRC are; 0 for none.
    std::span<const std::uint8_t> extended;
    std::size_t padding_at = 0;
    std::size_t crc_at = 0;
};

constexpr std::uint8_t id3_extended_flag = 0x40;

// The extended header that starts `body` (the tag after its header) into
// `layout`. False for one this does not rewrite: of another length than
// its flags give, or with flags or flag data it does not know.
bool read_id3_extended(std::span<const std::uint8_t> body, id3_layout& layout)
{
    if (body.size() < 6)
        return false;
    if (layout.version == 3) {
        // Size (without itself: 6, or 10 with a CRC), flags, padding size, CRC.
        const std::uint32_t size = std::uint32_t{body[0]} << 24 | std::uint32_t{body[1]} << 16
                                   | std::uint32_t{body[2]} << 8 | body[3];
        const bool crc = (body[4] & 0x80) != 0;
        if ((body[4] & 0x7F) != 0 || body[5] != 0 || size != (crc ? 10u : 6u) || body.size() < 4 + size)
            return false;
        layout.extended = body.first(4 + size);
        layout.padding_at = 6;
        layout.crc_at = crc ? 10 : 0;
        return true;
    }
    // v2.4: syncsafe size (with itself), one flag byte, then each set flag's
    // data: "update" none, "CRC" 5 bytes, "restrictions" 1 byte.
    const auto size = id3_syncsafe(body, 0);
    if (!size || *size < 6 || *size > body.size() || body[4] != 1 || (body[5] & 0x8F) != 0)
        return false;
    std::size_t at = 6;
    for (const auto& [flag, length] : {std::pair{0x40, 0}, std::pair{0x20, 5}, std::pair{0x10, 1}}) {
        if ((body[5] & flag) == 0)
            continue;
        if (at >= *size || body[at] != length || *size - at - 1 < static_cast<std::size_t>(length))
            return false;
        if (flag == 0x20)
            layout.crc_at = at + 1;
        at += 1 + static_cast<std::size_t>(length);
    }
    if (at != *size)
        return false;
    layout.extended = body.first(*size);
    return true;
}

// The extended header of `layout` for the tag body `frames` followed by
// `padding` zero bytes: its padding size and CRC made anew.
std::vector<std::uint8_t> id3_extended_for(const id3_layout& layout, std::span<const std::uint8_t> frames, std::size_t padding)
{
    std::vector<std::uint8_t> out(layout.extended.begin(), layout.extended.end());
    if (layout.version == 3) {
        for (int i = 0; i < 4; ++i)
            out[layout.padding_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(padding >> (24 - 8 * i));
        if (layout.crc_at != 0) {
            const std::uint32_t crc = te::crc32(frames.data(), frames.size());  // of the frames alone
            for (int i = 0; i < 4; ++i)
                out[layout.crc_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        return out;
    }
    if (layout.crc_at != 0) {
        // Of frames and padding, as 35 bits in five syncsafe bytes.
        std::vector<std::uint8_t> body(frames.begin(), frames.end());
        body.resize(body.size() + padding, 0);
        const std::uint32_t crc = te::crc32(body.data(), body.size());
        for (int i = 0; i < 5; ++i)
            out[layout.crc_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (28 - 7 * i) & 0x7F);
    }
    return out;
}

bool is_id3_frame_id(std::span<const std::uint8_t> id)
{
    return std::all_of(id.begin(), id.end(), [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The frames of the tag's bytes `body` (after its header); none when one
// runs past the end, two hold a packet or what follows them is no padding.
std::optional<std::vector<id3_frame>> read_id3_frames(std::span<const std::uint8_t> body, std::uint8_t version)
{
    std::vector<id3_frame> frames;
    std::size_t at = 0;
    bool packet = false;
    while (body.size() - at >= id3_header_size && is_id3_frame_id(body.subspan(at, 4))) {
        const auto size = version == 4 ? id3_syncsafe(body, at + 4)
                                       : std::optional<std::uint32_t>(std::uint32_t{body[at + 4]} << 24
                                                                      | std::uint32_t{body[at + 5]} << 16
                                                                      | std::uint32_t{body[at + 6]} << 8 | body[at + 7]);
        if (!size || *size > body.size() - at - id3_header_size)
            return std::nullopt;
        const auto whole = body.subspan(at, id3_header_size + *size);
        const bool xmp = std::memcmp(whole.data(), "PRIV", 4) == 0 && *size > sizeof id3_xmp_owner
                         && std::memcmp(whole.data() + id3_header_size, id3_xmp_owner, sizeof id3_xmp_owner) == 0;
        if (xmp && packet)
            return std::nullopt;
        packet = packet || xmp;
        frames.push_back({whole, xmp});
        at += whole.size();
    }
    if (!std::all_of(body.begin() + static_cast<std::ptrdiff_t>(at), body.end(), [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;
    return frames;
}

// None for a tag this does not rewrite: another version (v2.2), the whole
// tag unsynchronised, a footer, an extended header read_id3_extended does
// not know, or frames that do not walk.
std::optional<id3_layout> read_id3_layout(std::span<const std::uint8_t> mp3)
{
    id3_layout layout;
    if (mp3.size() < id3_header_size || std::memcmp(mp3.data(), "ID3", 3) != 0)
        return layout;
    layout.version = mp3[3];
    const auto size = id3_syncsafe(mp3, 6);
    if ((layout.version != 3 && layout.version != 4) || (mp3[5] & ~id3_extended_flag & 0xF0) != 0 || !size
        || *size > mp3.size() - id3_header_size)
        return std::nullopt;
    layout.size = *size;
    const auto body = mp3.subspan(id3_header_size, layout.size);
    if ((mp3[5] & id3_extended_flag) != 0 && !read_id3_extended(body, layout))
        return std::nullopt;
    auto frames = read_id3_frames(body.subspan(layout.extended.size()), layout.version);
    if (!frames)
        return std::nullopt;
    layout.frames = std::move(*frames);
    return layout;
}

// The "PRIV" frame that holds `packet`, in the tag version's number form.
std::optional<std::vector<std::uint8_t>> id3_packet_frame(std::string_view packet, std::uint8_t version)
{
    const std::size_t size = sizeof id3_xmp_owner + packet.size();
    if (size > id3_max_size)
        return std::nullopt;
    std::vector<std::uint8_t> frame{'P', 'R', 'I', 'V'};
    put_id3_number(frame, static_cast<std::uint32_t>(size), version == 4);
    frame.insert(frame.end(), {0, 0});
    frame.insert(frame.end(), std::begin(id3_xmp_owner), std::end(id3_xmp_owner));
    frame.insert(frame.end(), packet.begin(), packet.end());
    return frame;
}

// The MP3 `mp3`, whose tag is `layout` (none: version 0), with a tag of
// `version` holding `frames`: of the old size when they fit (the padding
// shrinks), else grown with room for later frames; the old header's
// revision and flags and its extended header (made anew) kept, then the
// bytes after the old tag. None past 256 MiB.
std::optional<std::vector<std::uint8_t>> with_tag(std::span<const std::uint8_t> mp3, const id3_layout& layout,
                                                  std::uint8_t version, const std::vector<std::uint8_t>& frames)
{
    const std::size_t used = layout.extended.size() + frames.size();
    const std::size_t size = used <= layout.size ? layout.size : used + id3_grown_padding;
    if (size > id3_max_size)
        return std::nullopt;
    std::vector<std::uint8_t> out{'I', 'D', '3', version, 0, 0};
    if (layout.version != 0)
        std::copy(mp3.begin() + 4, mp3.begin() + 6, out.begin() + 4);  // revision and flags as they were
    put_id3_number(out, static_cast<std::uint32_t>(size), /*syncsafe_form=*/true);
    if (!layout.extended.empty()) {
        const auto extended = id3_extended_for(layout, frames, size - used);
        out.insert(out.end(), extended.begin(), extended.end());
    }
    out.insert(out.end(), frames.begin(), frames.end());
    out.resize(id3_header_size + size, 0);
    const std::size_t audio_at = layout.version == 0 ? 0 : id3_header_size + layout.size;
    out.insert(out.end(), mp3.begin() + static_cast<std::ptrdiff_t>(audio_at), mp3.end());
    return out;
}

}  // namespace

std::string mp3_sidecar_reason(std::span<const std::uint8_t> mp3)
{
    if (mp3.size() < id3_header_size || std::memcmp(mp3.data(), "ID3", 3) != 0)
        return {};
    const auto size = id3_syncsafe(mp3, 6);
    if (!size || *size > mp3.size() - id3_header_size)
        return {};  // cut short: refused
    if (mp3[3] == 2)
        return "its ID3v2.2 tag has no frame for an XMP packet";
    if (mp3[3] != 3 && mp3[3] != 4)
        return "its ID3v2 tag is of a version (2." + std::to_string(mp3[3]) + ") this program does not write";
    if (mp3[5] & 0x80)
        return "its ID3v2 tag is unsynchronised as a whole";
    if (mp3[5] & 0x10)
        return "its ID3v2 tag has a footer";
    if (mp3[5] & 0x20)
        return "its ID3v2 tag is marked experimental";
    id3_layout layout;
    layout.version = mp3[3];
    if ((mp3[5] & id3_extended_flag) && !read_id3_extended(mp3.subspan(id3_header_size, *size), layout))
        return "its ID3v2 tag has an extended header of a kind this program does not rewrite";
    return {};
}

std::optional<std::string> mp3_packet(std::span<const std::uint8_t> mp3)
{
    const auto layout = read_id3_layout(mp3);
    if (!layout)
        return std::nullopt;
    for (const id3_frame& f : layout->frames)
        if (f.is_xmp)
            return std::string(reinterpret_cast<const char*>(f.whole.data()) + id3_header_size + sizeof id3_xmp_owner,
                               f.whole.size() - id3_header_size - sizeof id3_xmp_owner);
    return std::string();
}

std::optional<std::vector<std::uint8_t>> mp3_with_packet(std::span<const std::uint8_t> mp3, std::string_view packet)
{
    const auto layout = read_id3_layout(mp3);
    if (!layout)
        return std::nullopt;
    const std::uint8_t version = layout->version == 0 ? 3 : layout->version;
    const auto frame = id3_packet_frame(packet, version);
    if (!frame)
        return std::nullopt;
    std::vector<std::uint8_t> frames;
    bool placed = false;
    for (const id3_frame& f : layout->frames) {
        const auto& bytes = f.is_xmp ? std::span<const std::uint8_t>(*frame) : f.whole;
        frames.insert(frames.end(), bytes.begin(), bytes.end());
        placed = placed || f.is_xmp;
    }
    if (!placed)
        frames.insert(frames.end(), frame->begin(), frame->end());
    return with_tag(mp3, *layout, version, frames);
}

namespace {

// A frame's id as a four-character text.
std::string_view frame_id(const id3_frame& f)
{
    return {reinterpret_cast<const char*>(f.whole.data()), 4};
}

std::span<const std::uint8_t> frame_body(const id3_frame& f)
{
    return f.whole.subspan(id3_header_size);
}

// True for a comment frame the program and other readers show: any but
// iTunes' private ones (a description beginning "iTun").
bool is_shown_comment(std::span<const std::uint8_t> body)
{
    if (body.size() < 4)
        return true;
    const std::uint8_t encoding = body[0];
    const auto description = body.subspan(4);
    if (encoding == 1 || encoding == 2) {
        const std::u16string_view itun = u"iTun";
        std::size_t i = encoding == 1 && description.size() >= 2 && (description[0] == 0xFF || description[0] == 0xFE) ? 2 : 0;
        const bool big = encoding == 2 || (i == 2 && description[0] == 0xFE);
        for (const char16_t c : itun) {
            if (description.size() < i + 2)
                return true;
            const char16_t unit = big ? static_cast<char16_t>(description[i] << 8 | description[i + 1])
                                      : static_cast<char16_t>(description[i + 1] << 8 | description[i]);
            if (unit != c)
                return true;
            i += 2;
        }
        return false;
    }
    return !(description.size() >= 4 && std::memcmp(description.data(), "iTun", 4) == 0);
}

// True for a user text frame whose description is "comment" (in any
// case), which FFmpeg writes for a comment and reads as one.
bool is_comment_text(std::span<const std::uint8_t> body)
{
    static constexpr char comment[] = "comment";
    if (body.size() < 8 || body[0] == 1 || body[0] == 2)
        return false;
    for (std::size_t i = 0; i < 7; ++i)
        if ((body[1 + i] | 0x20) != comment[i])
            return false;
    return body.size() == 8 || body[8] == 0;
}

// True when the frame `f` holds the text `c` changes.
bool is_changed_by(const id3_frame& f, const id3_change& c)
{
    const std::string_view id = frame_id(f);
    if (c.id == "TYER")
        return id == "TYER" || id == "TDRC";
    if (c.id == "COMM")
        return (id == "COMM" && is_shown_comment(frame_body(f))) || (id == "TXXX" && is_comment_text(frame_body(f)));
    return id == c.id;
}

// The rating byte of `stars` (0 to 5) as popularimeters hold it.
std::uint8_t popularity_of(int stars)
{
    static constexpr std::uint8_t bytes[] = {0, 1, 64, 128, 196, 255};
    return bytes[std::clamp(stars, 0, 5)];
}

// The popularimeter `f` with the rating byte `rating`; its e-mail and play
// counter kept.
std::vector<std::uint8_t> with_popularity(const id3_frame& f, std::uint8_t rating, std::uint8_t version)
{
    const auto body = frame_body(f);
    const auto nul = std::find(body.begin(), body.end(), std::uint8_t{0});
    std::vector<std::uint8_t> data(body.begin(), nul);
    data.push_back(0);
    data.push_back(rating);
    if (nul != body.end() && body.end() - nul > 2)
        data.insert(data.end(), nul + 2, body.end());
    std::vector<std::uint8_t> out(f.whole.begin(), f.whole.begin() + 4);
    put_id3_number(out, static_cast<std::uint32_t>(data.size()), version == 4);
    out.insert(out.end(), {0, 0});
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// `text` (UTF-8) in the encoding a frame of `version` gets: UTF-8 in v2.4;
// in v2.3 Latin-1 when every character is one, else UTF-16 with a BOM.
std::vector<std::uint8_t> encoded_text(const std::string& text, std::uint8_t version)
{
    if (version == 4) {
        std::vector<std::uint8_t> out{3};
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
    const std::u16string units = str::utf8_to_utf16(text.c_str(), static_cast<std::ptrdiff_t>(text.size()));
    if (std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x100; })) {
        std::vector<std::uint8_t> out{0};
        for (const char16_t u : units)
            out.push_back(static_cast<std::uint8_t>(u));
        return out;
    }
    std::vector<std::uint8_t> out{1, 0xFF, 0xFE};
    for (const char16_t u : units)
        out.insert(out.end(), {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)});
    return out;
}

// The new frame for the set text `c` in a tag of `version`.
std::vector<std::uint8_t> new_frame(const id3_change& c, std::uint8_t version)
{
    std::vector<std::uint8_t> data;
    std::string id = c.id == "TYER" && version == 4 ? "TDRC" : c.id;
    if (c.id == "POPM") {
        static constexpr char email[] = "Windows Media Player 9 Series";
        data.assign(email, email + sizeof email);
        data.push_back(popularity_of(c.text->empty() ? 0 : c.text->front() - '0'));
    } else if (c.id == "COMM") {
        data = encoded_text(*c.text, version);
        const bool wide = data[0] == 1;
        data.insert(data.begin() + 1, {'e', 'n', 'g'});
        // An empty description and its terminator (a BOM first in UTF-16).
        const std::vector<std::uint8_t> description = wide ? std::vector<std::uint8_t>{0xFF, 0xFE, 0, 0}
                                                           : std::vector<std::uint8_t>{0};
        data.insert(data.begin() + 4, description.begin(), description.end());
    } else {
        data = encoded_text(*c.text, version);
    }
    std::vector<std::uint8_t> out(id.begin(), id.end());
    put_id3_number(out, static_cast<std::uint32_t>(data.size()), version == 4);
    out.insert(out.end(), {0, 0});
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The frames of `layout` with `changes` made (`first`: the file's first
// tag, which takes the new frames; later ones only lose the old).
std::vector<std::uint8_t> changed_frames(const id3_layout& layout, const std::vector<id3_change>& changes, bool first)
{
    std::vector<std::uint8_t> out;
    std::vector<bool> placed(changes.size(), !first);
    for (const id3_frame& f : layout.frames) {
        const auto c = std::find_if(changes.begin(), changes.end(), [&](const id3_change& c) { return is_changed_by(f, c); });
        if (c == changes.end()) {
            out.insert(out.end(), f.whole.begin(), f.whole.end());
            continue;
        }
        const auto i = static_cast<std::size_t>(c - changes.begin());
        if (c->id == "POPM" && first) {
            // A play counter and the e-mail of the player stay.
            const auto frame = with_popularity(f, c->text ? popularity_of(c->text->empty() ? 0 : c->text->front() - '0') : 0,
                                               layout.version);
            out.insert(out.end(), frame.begin(), frame.end());
            placed[i] = true;
        } else if (!placed[i] && c->text) {
            const auto frame = new_frame(*c, layout.version);
            out.insert(out.end(), frame.begin(), frame.end());
            placed[i] = true;
        }
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (placed[i] || !changes[i].text)
            continue;
        const auto frame = new_frame(changes[i], layout.version);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// The ID3v2 tag that starts `bytes` (one that follows a first tag), or
// none for no tag this rewrites.
std::optional<id3_layout> following_tag(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < id3_header_size || std::memcmp(bytes.data(), "ID3", 3) != 0)
        return std::nullopt;
    auto layout = read_id3_layout(bytes);
    if (!layout || layout->version == 0)
        return std::nullopt;
    return layout;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> mp3_with_frames(std::span<const std::uint8_t> mp3,
                                                         const std::vector<id3_change>& changes)
{
    const auto layout = read_id3_layout(mp3);
    if (!layout || layout->version == 0)
        return std::nullopt;
    auto out = with_tag(mp3, *layout, layout->version, changed_frames(*layout, changes, /*first=*/true));
    if (!out)
        return std::nullopt;
    // Tags written one after another (a tagger that added its own before
    // the old): readers that take them all must not find the old texts.
    std::size_t at = id3_header_size + read_id3_layout(*out)->size;
    while (const auto later = following_tag(std::span<const std::uint8_t>(*out).subspan(at))) {
        const std::span<const std::uint8_t> rest = std::span<const std::uint8_t>(*out).subspan(at);
        auto tag = with_tag(rest, *later, later->version, changed_frames(*later, changes, /*first=*/false));
        if (!tag || tag->size() != rest.size())
            return std::nullopt;
        std::copy(tag->begin(), tag->end(), out->begin() + static_cast<std::ptrdiff_t>(at));
        at += id3_header_size + later->size;
    }
    return mp3_end_tags_with(std::move(*out), at, changes);
}

namespace {

// What the program's reader takes of the frame `f` for the change `c`.
std::string reader_view(const id3_frame& f, const id3_change& c)
{
    const auto body = frame_body(f);
    if (c.id == "POPM") {
        const auto nul = std::find(body.begin(), body.end(), std::uint8_t{0});
        const int rating = nul == body.end() || nul + 1 == body.end() ? 0 : *(nul + 1);
        return rating == 0 ? std::string() : std::to_string(rating / 52 + 1);
    }
    std::uint32_t id = 0;  // as te::fourcc makes it: the first character lowest
    for (int i = 3; i >= 0; --i)
        id = id << 8 | f.whole[static_cast<std::size_t>(i)];
    return prop::media_scanner::frame_text(id, body.data(), body.size()).c_str();
}

}  // namespace

std::string mp3_frames_differ(std::span<const std::uint8_t> mp3, const std::vector<id3_change>& changes)
{
    const auto layout = read_id3_layout(mp3);
    if (!layout)
        return "the ID3v2 tag";
    for (const id3_change& c : changes) {
        const id3_frame* last = nullptr;
        for (const id3_frame& f : layout->frames)
            if (is_changed_by(f, c))
                last = &f;
        const std::string asked = c.text && *c.text != "0" ? *c.text : (c.id == "POPM" || !c.text ? "" : *c.text);
        if ((last == nullptr ? std::string() : reader_view(*last, c)) != asked)
            return "the ID3v2 frame " + c.id;
    }
    std::size_t at = id3_header_size + layout->size;
    while (const auto later = following_tag(mp3.subspan(at))) {
        for (const id3_change& c : changes)
            for (const id3_frame& f : later->frames)
                if (is_changed_by(f, c))
                    return "the ID3v2 frame " + c.id + " of a later tag";
        at += id3_header_size + later->size;
    }
    return mp3_end_tags_differ(mp3, at, changes);
}

}  // namespace prop::xmp_io
