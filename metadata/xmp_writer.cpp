// metadata/xmp_writer.cpp: metadata edits into XMP through Exempi's C API:
// the toolkit's start, the checks every write passes, and which write an
// edit takes (into the file, xmp_embedded.cpp; into a sidecar,
// xmp_sidecar.cpp; into a packet in memory). The edit itself is
// xmp_edit.cpp; EXIF and IPTC kept in step, exif_iptc_in_step.cpp.
#include "metadata/xmp_writer.h"

#include "foundation/arithmetic.h"
#include "foundation/file_path.h"
#include "foundation/text.h"
#include "metadata/asf_content.h"
#include "metadata/edit_check.h"
#include "metadata/exif_iptc_in_step.h"
#include "metadata/file_type.h"
#include "metadata/flv_texts.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "metadata/xmp_edit.h"
#include "metadata/xmp_embedded.h"
#include "metadata/xmp_as_written.h"
#include "metadata/xmp_sidecar.h"
#include "metadata/xmp_write_support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

namespace prop::xmp_io {

namespace {

// Writes `edits` into the sidecar of `path`, a file of a type that takes
// XMP inside but whose shape has no place for it (`reason`), and says so
// in the notice: the user learns where the edit went.
written write_instead_to_sidecar(const te::file_path& path, const metadata_edits& edits, const write_options& options,
                                 platform::write_fs_i& fs, const std::string& reason)
{
    const te::file_path sidecar = sidecar_of(path);
    written result = write_sidecar(sidecar.str(), edits, options, fs);
    if (result)
        result->notice = "the edit was saved in the sidecar " + std::string(sidecar.name().c_str()) + ", as "
                         + std::string(path.name().c_str()) + " cannot hold it: " + reason;
    return result;
}

// True for an ASF file by its name: Windows Media audio or video.
bool is_asf(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".wma" || ext == ".wmv" || ext == ".asf";
}

// The kind of the ASF file `path` as messages name it ("WMA file").
std::string asf_kind(const te::file_path& path)
{
    std::string kind = lower_extension(path).substr(1);
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return kind + " file";
}

// True when `edits` set the key `k`.
bool edit_sets(const metadata_edits& edits, const prop::key* k)
{
    return !edits.values.is_null(k);
}

// True when `edits` remove the key `k` (and do not set it).
bool edit_removes(const metadata_edits& edits, const prop::key* k)
{
    return !edits.removed.is_null(k) && !edit_sets(edits, k);
}

// Why `edits` cannot be carried out on the ASF file `path`, empty when they
// can: its Content Description holds one description, which readers show
// as the Comment and which a Description set fills too, so an edit that
// gives the two different values would report one that did not happen.
std::string asf_conflict(const te::file_path& path, const metadata_edits& edits)
{
    if (!is_asf(path))
        return {};
    const bool comment = edit_sets(edits, prop::comment) || edit_removes(edits, prop::comment);
    const bool description = edit_sets(edits, prop::description) || edit_removes(edits, prop::description);
    if (!comment || !description)
        return {};
    if (edit_removes(edits, prop::comment) && edit_removes(edits, prop::description))
        return {};
    if (edit_sets(edits, prop::comment) && edit_sets(edits, prop::description)
        && std::string_view(edits.values.get_text(prop::comment, ""))
               == std::string_view(edits.values.get_text(prop::description, "")))
        return {};
    const std::string kind = asf_kind(path);
    return "the Comment and the Description are one text in " + std::string(kind[0] == 'A' ? "an " : "a ") + kind
           + ": one edit cannot give them different values";
}

// The schema of the toolkit's ASF handler.
constexpr char ns_asf[] = "http://ns.adobe.com/asf/1.0/";

// The packet of an ASF file given the texts the toolkit's handler copies
// into its Content Description in place of those the program reads there:
// the Artist as dc:creator (the author), the Comment as dc:description
// (FFmpeg, and the program through it, reads that as the comment). A
// removed one is deleted there too, or the handler would copy the old text
// back on the next write. The handler's digest of the texts goes: it is
// stale once a write has cleared one (asf_step), the handler puts a fresh
// one, and a stale one kept would fail the read-back of every later write.
// Runs after apply_edits.
void carry_asf_texts(_Xmp* xmp, const metadata_edits& edits)
{
    (void)exempi::xmp_delete_property(xmp, ns_asf, "NativeDigest");
    if (edit_sets(edits, prop::artist)) {
        (void)exempi::xmp_delete_property(xmp, ns_dc, "creator");
        (void)exempi::xmp_append_array_item(xmp, ns_dc, "creator", XMP_PROP_ARRAY_IS_ORDERED,
                                            edits.values.text(prop::artist, false).c_str(), 0);
    } else if (edit_removes(edits, prop::artist)) {
        (void)exempi::xmp_delete_property(xmp, ns_dc, "creator");
    }
    if (edit_sets(edits, prop::comment))
        set_localised(xmp, "description", edits.values.get_text(prop::comment, ""));
    else if (edit_removes(edits, prop::comment))
        (void)exempi::xmp_delete_property(xmp, ns_dc, "description");
}

// One text of the Content Description: the keys that fill it (the first
// set wins; null for none) and its name in messages.
struct asf_row {
    asf::text text;
    std::array<const prop::key*, 2> keys;
    const char* name;
};

const std::array<asf_row, 4>& asf_rows()
{
    static const std::array<asf_row, 4> rows = {{
        {asf::text::title, {prop::title, nullptr}, "title"},
        {asf::text::author, {prop::artist, nullptr}, "author"},
        {asf::text::copyright, {prop::copyright, nullptr}, "copyright"},
        {asf::text::description, {prop::comment, prop::description}, "description"},
    }};
    return rows;
}

// The text `edits` ask of the row's Content Description text: the value
// set (as carry_asf_texts and apply_edits put it into the packet), empty
// when removed, none when the edit leaves it; `key` names the key asked.
std::optional<std::string> asked_text(const metadata_edits& edits, const asf_row& row, const prop::key*& key)
{
    for (const prop::key* k : row.keys) {
        if (k != nullptr && edit_sets(edits, k)) {
            key = k;
            return k == prop::artist ? edits.values.text(k, false) : std::string(edits.values.get_text(k, ""));
        }
    }
    for (const prop::key* k : row.keys) {
        if (k != nullptr && edit_removes(edits, k)) {
            key = k;
            return std::string();
        }
    }
    return std::nullopt;
}

// The step for an ASF file after the toolkit's handler wrote it (see
// metadata/asf_content.h): the Content Description texts that `edits`
// remove are cleared, the stale repeats of every text it sets or removes
// dropped from the Extended Content Description, and each text is then
// read back from the copy: one that does not hold what was asked fails the
// write, the file kept as it was. None for other files, or when the edit
// leaves those texts.
copy_step asf_step(const te::file_path& path, const metadata_edits& edits)
{
    if (!is_asf(path))
        return {};
    std::array<std::optional<std::string>, asf::text_count> asked;
    std::array<const prop::key*, asf::text_count> keys{};
    asf::text_set cleared{};
    asf::text_set dropped{};
    for (const asf_row& row : asf_rows()) {
        const auto i = static_cast<std::size_t>(row.text);
        asked[i] = asked_text(edits, row, keys[i]);
        cleared[i] = asked[i] && asked[i]->empty();
        dropped[i] = asked[i].has_value();
    }
    if (std::none_of(dropped.begin(), dropped.end(), [](bool b) { return b; }))
        return {};
    return [asked, keys, cleared, dropped, kind = asf_kind(path)](platform::write_fs_i& fs, const std::string& copy) -> written {
        if (const platform::result<void> r = asf::clear_texts(fs, copy, cleared, dropped); !r)
            return written::failure(r);
        const auto held = asf::read_texts(copy);
        if (!held)
            return written::failure(held);
        for (const asf_row& row : asf_rows()) {
            const auto i = static_cast<std::size_t>(row.text);
            if (asked[i] && (*held)[i] != *asked[i])
                return refused(EINVAL, "the " + std::string(keys[i]->name) + " could not be stored in the " + kind
                                           + "'s " + row.name + " text, which every reader shows; the file was kept as it was");
        }
        return write_notice{};
    };
}

// The onMetaData texts of a Flash video that `edits` set or remove, by the
// names FFmpeg, and the program through it, read them under.
std::vector<flv::text_change> flv_changes_of(const metadata_edits& edits)
{
    static const std::pair<const prop::key*, const char*> names[] = {
        {prop::title, "title"},     {prop::artist, "artist"},           {prop::album, "album"},
        {prop::album_artist, "album_artist"}, {prop::comment, "comment"}, {prop::description, "description"},
        {prop::copyright, "copyright"}, {prop::genre, "genre"},          {prop::show, "show"},
    };
    std::vector<flv::text_change> changes;
    for (const auto& [key, name] : names) {
        if (edit_sets(edits, key))
            changes.push_back({name, edits.values.text(key, false)});
        else if (edit_removes(edits, key))
            changes.push_back({name, std::nullopt});
    }
    return changes;
}

// Empty when the onMetaData texts of the FLV `bytes` are as `changes` ask
// (a text too long for its readers: none); else the name of one that is not.
std::string flv_differs(std::span<const std::uint8_t> bytes, const std::vector<flv::text_change>& changes)
{
    const auto texts = flv::meta_texts(bytes);
    if (!texts)
        return "onMetaData";
    for (const flv::text_change& c : changes) {
        const bool kept = c.text && !c.text->empty() && c.text->size() <= flv::max_text;
        const auto held = std::count_if(texts->begin(), texts->end(), [&](const auto& t) {
            return str::icmp(t.first.c_str(), c.name.c_str()) == 0;
        });
        const bool holds = kept && std::any_of(texts->begin(), texts->end(), [&](const auto& t) {
            return t.first == c.name && t.second == *c.text;
        });
        if (kept ? held != 1 || !holds : held != 0)
            return c.name;
    }
    return {};
}

// The step for a Flash video after the toolkit's handler wrote it: the
// key frames' file positions its onMetaData tag holds point again at the
// pictures they named in the original `path` (the handler's packet tag
// moved them), the texts of that tag that `edits` set or remove follow
// (readers show them over the packet's), and they are read back from the
// copy; one that does not hold what was asked fails the write, the file
// kept as it was. None for other files.
copy_step flv_step(const te::file_path& path, const metadata_edits& edits)
{
    if (lower_extension(path) != ".flv")
        return {};
    return [original = path.str(), changes = flv_changes_of(edits)](platform::write_fs_i& fs, const std::string& copy) -> written {
        const auto before = read_whole(original);
        const auto bytes = read_whole(copy);
        if (!before || !bytes)
            return refused(EIO, "the written FLV file cannot be read back");
        const auto moved = flv::with_positions_of(*before, *bytes);
        const auto edited = moved ? flv::with_texts(*moved, changes) : std::nullopt;
        if (!edited)
            return refused(EBADMSG, "the FLV file's onMetaData cannot be edited; the file was kept as it was");
        std::unique_ptr<platform::write_file_i> file;
        platform::io_result r = fs.open_existing(copy, file);
        if (r && *edited != *bytes)
            r = file->write_at(edited->data(), edited->size(), 0);
        if (r && *edited != *bytes)
            r = file->truncate(edited->size());
        if (r)
            r = file->close();
        else if (file)
            (void)file->close();
        if (!r)
            return failure_of("the FLV file's onMetaData could not be written", r);
        const auto read = read_whole(copy);
        if (!read || !flv_differs(*read, changes).empty())
            return refused(EIO, "the FLV file's onMetaData does not read back as edited; the file was kept as it was");
        return write_notice{};
    };
}

// The write of update() once its edits are checked.
written write_checked(const te::file_path& path, const metadata_edits& edits, const write_options& options,
                      platform::write_fs_i& fs)
{
    if (!te::file_type::find(path.str().c_str()).can_embed_xmp())
        return write_sidecar(sidecar_of(path).str(), edits, options, fs);
    if (const std::string conflict = asf_conflict(path, edits); !conflict.empty())
        return refused(EINVAL, conflict);
    if (has_id3v22_tag(path))
        return write_instead_to_sidecar(path, edits, options, fs, "its ID3v2.2 tag has no frame for an XMP packet");
    // The EXIF rating of a JPEG, TIFF or DNG follows the packet's.
    const int stars = (is_jpeg(path) || is_tiff(path)) && touches_rating(edits)
                          ? std::clamp(edits.values.get_int(prop::rating, 0), 0, 5)
                          : -1;
    // A JPEG's EXIF position is coordinates the file holds; replaced, it
    // takes the new position too, as readers take EXIF over XMP.
    const bool exif_gps = has_coordinates(edits) && exif_has_gps(path);
    const bool gps = exif_gps && options.overwrite_gps;
    // The EXIF dates of a JPEG, TIFF or DNG move with the packet's, or
    // every reader that takes EXIF first would still show the old date.
    const std::string exif_date = is_jpeg(path) || is_tiff(path)
                                      ? exif_date_text(asked_date(edits.values, prop::created))
                                      : std::string();
    exif_patch patch;
    if (stars >= 0 || gps || !exif_date.empty())
        patch = [stars, gps, position = exif_position_of(edits), exif_date](std::span<std::uint8_t> block) {
            return (stars >= 0 ? prop::exif::patch_rating(block, stars) : 0)
                   + (gps ? prop::exif::patch_gps(block, position) : 0)
                   + (exif_date.empty() ? 0 : prop::exif::patch_dates(block, exif_date));
        };
    legacy_edit legacy = legacy_edit_of(edits);
    const bool jpeg = is_jpeg(path);
    // The tags the program shows are those of the packet and of a JPEG's
    // IPTC keywords together: the edited list goes into both, so that
    // readers that take one of them (the packet first) show the same list;
    // a TIFF's and a Photoshop document's IPTC keywords likewise.
    const bool tags = (jpeg || is_tiff(path) || lower_extension(path) == ".psd") && touches_tags(edits);
    const te::tag_list held = tags ? iptc_keywords(path) : te::tag_list();
    auto written_tags = std::make_shared<std::vector<std::string>>();
    if (tags)
        legacy.iptc.push_back({25, [written_tags](const std::vector<std::string>& old) {
                                   return keywords_in_their_order(old, *written_tags);
                               }});
    written result = update_embedded(path, [&](_Xmp* xmp) {
        // Without a position in the EXIF, one goes there when the packet takes it.
        const bool packet_gps = has_property(xmp, ns_exif, "GPSLatitude") && has_property(xmp, ns_exif, "GPSLongitude");
        legacy.add_gps = jpeg && has_coordinates(edits) && !exif_gps && (options.overwrite_gps || !packet_gps);
        apply_edits(xmp, edits, options, exif_gps, held);
        if (is_asf(path))
            carry_asf_texts(xmp, edits);
        // The handler's digest of a Flash video's onMetaData goes: flv_step
        // changes that tag after the handler put a fresh digest, and a stale
        // one kept would fail the read-back of every later write.
        if (lower_extension(path) == ".flv")
            (void)exempi::xmp_delete_property(xmp, ns_xap, "NativeDigests");
        written_tags->clear();
        for (str::cached tag : subject_of(xmp))
            written_tags->emplace_back(tag.c_str());
        return true;
    }, patch, fs, &legacy, {}, is_asf(path) ? asf_step(path, edits) : flv_step(path, edits));
    if (!result && result.error().error == ENOTSUP)
        return write_instead_to_sidecar(path, edits, options, fs, result.text());
    return result;
}

}  // namespace

namespace {

// Set once initialise has loaded the toolkit and started it.
std::atomic<bool> toolkit_started{false};

}  // namespace

bool initialise()
{
    static const bool ready = [] {
        if (!exempi::load() || !exempi::xmp_init())
            return false;
        toolkit_started.store(true, std::memory_order_release);
        const xmp_string prefix(exempi::xmp_string_new());
        return exempi::xmp_register_namespace(ns_microsoft_photo, "MicrosoftPhoto", prefix.get());
    }();
    return ready;
}

void terminate()
{
    static bool terminated = false;
    if (terminated || !toolkit_started.load(std::memory_order_acquire) || !initialise())
        return;
    terminated = true;
    exempi::xmp_terminate();
}

// Starts the toolkit and checks `edits`, then hands the checked edits to
// `write`; the check's notice goes with a successful result.
template <typename Write>
written checked_write(const metadata_edits& edits, Write write)
{
    if (!initialise())
        return refused(EIO, "the XMP toolkit could not be started");
    metadata_edits checked = edits;
    const te::edit_check check = te::check_edits(checked);
    if (!check.ok)
        return refused(EINVAL, check.error);
    written result = write(checked);
    if (result && !check.notice.empty())
        result->notice = result->notice.empty() ? check.notice : result->notice + "; " + check.notice;
    return result;
}

std::string reason_of(const platform::result<write_notice>& failed)
{
    const std::string text = failed.text();
    const std::string cause = failed.error().text();
    const std::string tail = ": " + cause;
    const bool from_system =
        text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    return from_system ? cause : text;
}

platform::result<write_notice> update(const te::file_path& path, const metadata_edits& edits,
                                      const write_options& options, platform::write_fs_i& fs)
{
    return checked_write(edits, [&](const metadata_edits& checked) { return write_checked(path, checked, options, fs); });
}

platform::result<std::string> update(const std::string& packet, const metadata_edits& edits,
                                     const write_options& options, std::size_t exact_size)
{
    if (!initialise())
        return platform::result<std::string>::failure(EIO, "the XMP toolkit could not be started");
    const xmp_ptr xmp(exempi::xmp_new_empty());
    if (!xmp || (!packet.empty() && !parse_as_written(xmp.get(), packet)))
        return platform::result<std::string>::failure(EBADMSG, "the XMP packet cannot be parsed");
    apply_edits(xmp.get(), edits, options);
    // The packet keeps its length when it fits there. Whether it fits is
    // measured first: a packet the toolkit cannot fit is an error it
    // prints, for a write that then goes on well.
    const bool may_fit = exact_size > 0 && exact_size <= 0xFFFFFFFFu && [&] {
        const auto tight = serialise(xmp.get(), 0, 1);
        return tight && tight->size() <= exact_size;
    }();
    auto text = may_fit ? serialise(xmp.get(), XMP_SERIAL_EXACTPACKETLENGTH, static_cast<std::uint32_t>(exact_size))
                        : platform::result<std::string>::failure(ERANGE);
    const bool exact = text.ok();
    if (!exact)
        text = serialise(xmp.get(), 0);
    if (!text)
        return text;
    put_back_as_written(*text, /*keep_length=*/exact);
    return text;
}

platform::result<write_notice> update_sidecar(const te::file_path& sidecar, const metadata_edits& edits,
                                              const write_options& options, platform::write_fs_i& fs)
{
    return checked_write(edits, [&](const metadata_edits& checked) {
        return write_sidecar(sidecar.str(), checked, options, fs);
    });
}

std::string date_text(te::date_t date)
{
    const auto civil = date.to_civil();
    if (!civil)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", civil->year, civil->month, civil->day,
                  civil->hour, civil->minute, civil->second);
    return text;
}

std::array<unsigned long, 3> to_dms(double degrees)
{
    const long long t = std::llabs(static_cast<long long>(te::round(degrees * 3600)));
    const auto total = static_cast<unsigned long>(t);
    return {total / 3600, (total / 60) % 60, total % 60};
}

}  // namespace prop::xmp_io
