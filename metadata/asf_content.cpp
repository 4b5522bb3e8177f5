// metadata/asf_content.cpp: an ASF header object walked, its Content
// Description texts cleared, and the file moved up behind it.
#include "metadata/asf_content.h"

#include "foundation/text.h"
#include "metadata/byte_order.h"
#include "metadata/file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace prop::asf {
namespace {

using guid = std::array<std::uint8_t, 16>;

// The object identifiers as stored (the first three fields little-endian).
constexpr guid header_object = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
// Differs from header_object in its first byte alone, so identifiers have to be compared over all
// 16 bytes.
constexpr guid content_description = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr guid file_properties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                  0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

constexpr std::size_t header_fixed = 30;       // identifier, size, object count, two reserved bytes
constexpr std::size_t object_header = 24;      // identifier and size
// 24 bytes of identifier and size plus five two-byte lengths make 34.
constexpr std::size_t texts_at = 34;           // the Content Description's texts, after five lengths
constexpr std::size_t file_size_at = 40;       // the File Properties object's file size
// Bounds the memory allocated on the word of a size field read from the file.
constexpr std::uint64_t max_header = 16 << 20;  // larger headers are not rewritten
constexpr std::size_t move_chunk = 1 << 20;

std::uint64_t load_le64(const std::uint8_t* p)
{
    return std::uint64_t{te::load_le32(p + 4)} << 32 | te::load_le32(p);
}

void store_le64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Does not check the range: the caller must know that 16 bytes follow `at`. walk does so before
// each call, and later callers use the offsets walk returned.
bool is(std::span<const std::uint8_t> bytes, std::size_t at, const guid& id)
{
    return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

constexpr guid extended_description = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                       0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// The names under which the Extended Content Description object repeats
// the five texts (FFmpeg writes them there too, and reads them back).
constexpr std::array<std::string_view, text_count> repeated_names = {"title", "author", "copyright", "description", "rating"};

// The header's objects, each as its offset and size; none when `header`
// (its stated size at most `header.size()`) is no header object, its
// objects do not end exactly at its end, it has two Content Description
// objects, or one whose texts do not fit it.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> walk(std::span<const std::uint8_t> header)
{
    // The length test has to come first, since the identifier and the size at byte 16 are read
    // unchecked.
    if (header.size() < header_fixed || !is(header, 0, header_object))
        return std::nullopt;
    const std::uint64_t size = load_le64(header.data() + 16);
    // The stated size may be smaller than the span, because callers may pass bytes beyond the
    // header object; the walk then stops at the stated size.
    if (size < header_fixed || size > header.size())
        return std::nullopt;
    std::vector<std::pair<std::size_t, std::size_t>> objects;
    bool described = false;
    std::size_t at = header_fixed;
    while (at < size) {
        // With fewer than 24 bytes left, reading the next object's size could run past the end of
        // the span.
        if (size - at < object_header)
            return std::nullopt;
        const std::uint64_t object = load_le64(header.data() + at + 16);
        // A size below 24, zero above all, would let the walk stall or land inside an object's own
        // header. Comparing with what is left, instead of adding to `at`, keeps a huge stated size
        // from overflowing.
        if (object < object_header || object > size - at)
            return std::nullopt;
        if (is(header, at, content_description)) {
            // The five lengths are read next, so the object must hold at least its first 34 bytes.
            if (described || object < texts_at)
                return std::nullopt;
            std::uint64_t texts = 0;
            for (std::size_t i = 0; i < text_count; ++i)
                texts += te::load_le16(header.data() + at + object_header + 2 * i);
            // An object of 50 bytes has 16 for its texts, so lengths adding up to 18 are refused.
            // description_cleared and texts rely on this and copy without further checks.
            if (texts > object - texts_at)
                return std::nullopt;
            described = true;
        }
        objects.emplace_back(at, static_cast<std::size_t>(object));
        at += static_cast<std::size_t>(object);
    }
    return objects;
}

// The Content Description object `object` with the texts of `cleared`
// made empty (what follows its texts kept).
std::vector<std::uint8_t> description_cleared(std::span<const std::uint8_t> object, const text_set& cleared)
{
    // Starts with the identifier, size and five lengths as they were. The size is stale once a
    // text goes; header_with_texts_cleared stores the new one.
    std::vector<std::uint8_t> out(object.begin(), object.begin() + texts_at);
    std::size_t text_at = texts_at;
    for (std::size_t i = 0; i < text_count; ++i) {
        const std::uint16_t length = te::load_le16(object.data() + object_header + 2 * i);
        if (!cleared[i])
            out.insert(out.end(), object.begin() + static_cast<std::ptrdiff_t>(text_at),
                       object.begin() + static_cast<std::ptrdiff_t>(text_at + length));
        else
            out[object_header + 2 * i] = out[object_header + 2 * i + 1] = 0;
        // Advances by the stored length for a cleared text too, or the next one would be taken
        // from the wrong place. With lengths 10 and 6 and the first cleared, the second is still
        // copied from byte 44, now landing at byte 34.
        text_at += length;
    }
    out.insert(out.end(), object.begin() + static_cast<std::ptrdiff_t>(text_at), object.end());
    return out;
}

// True when the UTF-16 name `name` (its terminating NUL optional) is
// `ascii`, letters compared without regard to case.
bool name_is(std::span<const std::uint8_t> name, std::string_view ascii)
{
    std::size_t units = name.size() / 2;
    // "title" stored with its NUL takes 12 bytes: six units, of which the last is zero, so five
    // are compared.
    if (units > 0 && name[2 * units - 2] == 0 && name[2 * units - 1] == 0)
        --units;
    if (name.size() % 2 != 0 || units != ascii.size())
        return false;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t c = te::load_le16(name.data() + 2 * i);
        // Folds A to Z only; any other unit has to match exactly.
        const auto lower = [](std::uint16_t x) { return x >= 'A' && x <= 'Z' ? static_cast<std::uint16_t>(x + 32) : x; };
        if (lower(c) != lower(static_cast<std::uint8_t>(ascii[i])))
            return false;
    }
    return true;
}

// The Extended Content Description object `object` without the
// descriptors that repeat a text of `dropped`; `object` itself when its
// descriptors do not walk (it is then left as it is).
std::vector<std::uint8_t> extended_cleared(std::span<const std::uint8_t> object, const text_set& dropped)
{
    // Returned whenever a descriptor runs past the object, so a half-filtered result never gets
    // out.
    const std::vector<std::uint8_t> same(object.begin(), object.end());
    if (object.size() < object_header + 2)
        return same;
    const std::uint16_t count = te::load_le16(object.data() + object_header);
    std::vector<std::uint8_t> out(object.begin(), object.begin() + object_header + 2);
    std::uint16_t kept = 0;
    std::size_t at = object_header + 2;
    for (std::uint16_t n = 0; n < count; ++n) {
        // The subtraction cannot wrap, because `at` never passes the object's end: each `end` is
        // checked before it becomes the next `at`.
        if (object.size() - at < 2)
            return same;
        const std::size_t name_length = te::load_le16(object.data() + at);
        // The four bytes after the name are two 16-bit fields, the second being the value's
        // length; both must be inside the object before that length is read.
        if (object.size() - at - 2 < name_length + 4)
            return same;
        const auto name = object.subspan(at + 2, name_length);
        const std::size_t value_length = te::load_le16(object.data() + at + 2 + name_length + 2);
        // A descriptor at 26 with a 12-byte name and a 10-byte value ends at 26 + 2 + 12 + 4 + 10
        // = 54.
        const std::size_t end = at + 2 + name_length + 4 + value_length;
        if (end > object.size())
            return same;
        bool repeats = false;
        for (std::size_t i = 0; i < text_count; ++i)
            repeats = repeats || (dropped[i] && name_is(name, repeated_names[i]));
        if (!repeats) {
            out.insert(out.end(), object.begin() + static_cast<std::ptrdiff_t>(at), object.begin() + static_cast<std::ptrdiff_t>(end));
            ++kept;
        }
        at = end;
    }
    // Bytes after the last counted descriptor are kept as they are.
    out.insert(out.end(), object.begin() + static_cast<std::ptrdiff_t>(at), object.end());
    // The count must match the descriptors left, or a reader would walk beyond them: three with
    // one dropped are stored as 2, low byte first.
    out[object_header] = static_cast<std::uint8_t>(kept);
    out[object_header + 1] = static_cast<std::uint8_t>(kept >> 8);
    return out;
}

}  // namespace

std::optional<std::array<std::uint16_t, text_count>> text_lengths(std::span<const std::uint8_t> header)
{
    const auto objects = walk(header);
    if (!objects)
        return std::nullopt;
    // Stays all zero without a Content Description object. walk admits at most one, so no second
    // object can overwrite these lengths.
    std::array<std::uint16_t, text_count> lengths{};
    for (const auto& [at, size] : *objects)
        if (is(header, at, content_description))
            for (std::size_t i = 0; i < text_count; ++i)
                lengths[i] = te::load_le16(header.data() + at + object_header + 2 * i);
    return lengths;
}

std::optional<std::array<std::string, text_count>> texts(std::span<const std::uint8_t> header)
{
    const auto objects = walk(header);
    if (!objects)
        return std::nullopt;
    std::array<std::string, text_count> out;
    for (const auto& [at, size] : *objects) {
        if (!is(header, at, content_description))
            continue;
        std::size_t text_at = at + texts_at;
        for (std::size_t i = 0; i < text_count; ++i) {
            const std::size_t length = te::load_le16(header.data() + at + object_header + 2 * i);
            // Halving leaves out an odd last byte, while text_at below still moves by the full
            // length and stays in step with the next text.
            std::u16string units(length / 2, u'\0');
            for (std::size_t u = 0; u < units.size(); ++u)
                units[u] = static_cast<char16_t>(te::load_le16(header.data() + text_at + 2 * u));
            // Strips every trailing NUL, not just one, so a text padded with zeros comes out
            // without them.
            while (!units.empty() && units.back() == u'\0')
                units.pop_back();
            out[i] = str::utf16_data_to_utf8(units);
            text_at += length;
        }
    }
    return out;
}

platform::result<std::array<std::string, text_count>> read_texts(const std::string& path)
{
    using read = platform::result<std::array<std::string, text_count>>;
    const te::file_source file(path);
    std::array<std::uint8_t, header_fixed> fixed{};
    if (!file.is_open() || !file.read(0, fixed))
        return read::failure(EIO, "the ASF file cannot be read");
    // A wrong identifier counts as size 0, which the lower bound below turns into the same failure
    // as a bad size.
    const std::uint64_t header_size = is(fixed, 0, header_object) ? load_le64(fixed.data() + 16) : 0;
    // All limits are tested before the header is allocated, so a false size cannot ask for more
    // than the file holds or than 16 MiB.
    if (header_size < header_fixed || header_size > file.size() || header_size > max_header)
        return read::failure(EBADMSG, "the ASF file's header object does not walk");
    std::vector<std::uint8_t> header(static_cast<std::size_t>(header_size));
    if (!file.read(0, header))
        return read::failure(EIO, "the ASF file cannot be read");
    auto found = texts(header);
    if (!found)
        return read::failure(EBADMSG, "the ASF file's header objects do not walk");
    return std::move(*found);
}

std::optional<std::vector<std::uint8_t>> header_with_texts_cleared(std::span<const std::uint8_t> header,
                                                                   const text_set& cleared, const text_set& dropped)
{
    const auto objects = walk(header);
    // walk would accept extra bytes after the header, but here they would be counted as removed,
    // so the size must match exactly.
    if (!objects || load_le64(header.data() + 16) != header.size())
        return std::nullopt;
    // The object count among these 30 bytes stays right, because every object is written back, if
    // only shorter; none is left out.
    std::vector<std::uint8_t> out(header.begin(), header.begin() + header_fixed);
    std::optional<std::size_t> properties;
    for (const auto& [at, size] : *objects) {
        const auto object = header.subspan(at, size);
        std::vector<std::uint8_t> bytes;
        if (is(header, at, content_description))
            bytes = description_cleared(object, cleared);
        else if (is(header, at, extended_description))
            bytes = extended_cleared(object, dropped);
        else
            bytes.assign(object.begin(), object.end());
        // Gives a shortened object its new size; for one copied unchanged this stores the same
        // value again.
        store_le64(bytes.data() + 16, bytes.size());
        // Remembers the place in `out`, not in `header`, since objects before it may have shrunk.
        // The size test keeps the eight-byte file size inside the object.
        if (is(header, at, file_properties) && size >= file_size_at + 8)
            properties = out.size();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Cannot wrap, as no object grows. A 500-byte header that loses a 20-byte title gives 480 here
    // for the new size and 20 removed.
    const std::uint64_t removed = header.size() - out.size();
    store_le64(out.data() + 16, out.size());
    if (properties && removed != 0) {
        std::uint8_t* file_size = out.data() + *properties + file_size_at;
        const std::uint64_t stated = load_le64(file_size);
        // A stated file size smaller than the cut is left alone; subtracting would wrap it to a
        // huge number.
        if (stated >= removed)
            store_le64(file_size, stated - removed);
    }
    return out;
}

platform::result<void> clear_texts(platform::write_fs_i& fs, const std::string& path, const text_set& cleared,
                                   const text_set& dropped)
{
    using done = platform::result<void>;
    std::unique_ptr<platform::write_file_i> file;
    if (const platform::io_result r = fs.open_existing(path, file); !r)
        return done::failure(r.error, "the ASF file cannot be opened: " + r.text());
    // Closes the file on the way out and ignores that result, so that the first error is the one
    // reported.
    const auto fail = [&](int error, const std::string& what) {
        (void)file->close();
        return done::failure(error, what);
    };
    std::uint64_t file_size = 0;
    std::array<std::uint8_t, header_fixed> fixed{};
    std::size_t got = 0;
    // A read may succeed with fewer bytes than asked for, so `got` is compared as well here and at
    // each later read.
    if (!file->size(file_size) || !file->read_at(fixed.data(), fixed.size(), 0, got) || got != fixed.size())
        return fail(EIO, "the ASF file cannot be read");
    const std::uint64_t header_size = is(fixed, 0, header_object) ? load_le64(fixed.data() + 16) : 0;
    if (header_size < header_fixed || header_size > file_size || header_size > max_header)
        return fail(EBADMSG, "the ASF file's header object is not one whose texts can be cleared");
    std::vector<std::uint8_t> header(static_cast<std::size_t>(header_size));
    if (!file->read_at(header.data(), header.size(), 0, got) || got != header.size())
        return fail(EIO, "the ASF file cannot be read");
    const auto rewritten = header_with_texts_cleared(header, cleared, dropped);
    if (!rewritten)
        return fail(EBADMSG, "the ASF file's header objects do not walk; its texts cannot be cleared");
    const std::uint64_t removed = header.size() - rewritten->size();
    // Nothing to remove means nothing is written, and the file keeps its bytes.
    if (removed == 0)
        return file->close() ? done::success() : done::failure(EIO, "the ASF file could not be closed");
    // The new header is shorter, so writing it first cannot touch the data behind the old one,
    // which is moved next.
    platform::io_result r = file->write_at(rewritten->data(), rewritten->size(), 0);
    std::vector<std::uint8_t> chunk;
    // Goes from front to back: each chunk lands `removed` bytes lower, over bytes already moved or
    // left from the old header, so no unread byte is overwritten. With a 500-byte header and 20
    // removed, the chunk read at 500 is written at 480.
    for (std::uint64_t at = header_size; r && at < file_size;) {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(move_chunk, file_size - at)));
        r = file->read_at(chunk.data(), chunk.size(), at, got);
        // A short chunk would leave stale bytes in the middle of the moved data, so it ends the
        // move as an error.
        if (r && got != chunk.size())
            r = platform::io_result{EIO};
        if (r)
            r = file->write_at(chunk.data(), chunk.size(), at - removed);
        at += chunk.size();
    }
    // Comes after the move: the last `removed` bytes are by then repeats of data moved up, and
    // cutting earlier would lose data not yet copied.
    if (r)
        r = file->truncate(file_size - removed);
    // Only the header is read back; the moved data is not compared.
    std::vector<std::uint8_t> again(rewritten->size());
    if (r && (!file->read_at(again.data(), again.size(), 0, got) || got != again.size()))
        r = platform::io_result{EIO};
    if (!r)
        return fail(r.error, "the ASF file's texts could not be cleared: " + r.text());
    // Read back: nothing is left to clear.
    const auto left = header_with_texts_cleared(again, cleared, dropped);
    // Clearing the result once more must walk and take away nothing; an equal size shows that no
    // chosen text or repeat is left.
    if (!left || left->size() != again.size())
        return fail(EIO, "the ASF file's cleared texts do not read back");
    // A failed close makes the whole edit fail, even though the read-back matched.
    if (const platform::io_result c = file->close(); !c)
        return done::failure(c.error, "the ASF file could not be closed: " + c.text());
    return done::success();
}

}  // namespace prop::asf
