// metadata/xmp_writer.cpp: metadata edits into XMP through Exempi's C API:
// the toolkit's start, the checks every write passes, and which write an
// edit takes (into the file, xmp_embedded.cpp; into a sidecar,
// xmp_sidecar.cpp; into a packet in memory). The edit itself is
// xmp_edit.cpp; EXIF and IPTC kept in step, exif_iptc_in_step.cpp.
#include "metadata/xmp_writer.h"

#include "foundation/arithmetic.h"
#include "foundation/file_path.h"
#include "metadata/asf_content.h"
#include "metadata/edit_check.h"
#include "metadata/exif_iptc_in_step.h"
#include "metadata/file_type.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "metadata/xmp_edit.h"
#include "metadata/xmp_embedded.h"
#include "metadata/xmp_as_written.h"
#include "metadata/xmp_sidecar.h"
#include "metadata/xmp_write_support.h"

#include <algorithm>
#include <atomic>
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

// The step that clears the texts of an ASF file's Content Description
// object that `edits` removes (see metadata/asf_content.h): the title,
// the author (the program's Artist), the copyright, and the description
// (its Description, and its Comment, which readers take from there); and
// that drops the stale repeats of those and of the texts the toolkit's
// handler writes there (a title, copyright or description set). None for
// other files, or when nothing there changes.
copy_step asf_step(const te::file_path& path, const metadata_edits& edits)
{
    const std::string ext = lower_extension(path);
    if (ext != ".wma" && ext != ".wmv" && ext != ".asf")
        return {};
    const auto sets = [&](const prop::key* k) { return !edits.values.is_null(k); };
    const auto removes = [&](std::initializer_list<const prop::key*> keys) {
        bool removed = false;
        for (const prop::key* k : keys) {
            if (sets(k))
                return false;
            removed = removed || !edits.removed.is_null(k);
        }
        return removed;
    };
    const auto at = [](asf::text t) { return static_cast<std::size_t>(t); };
    asf::text_set cleared{};
    cleared[at(asf::text::title)] = removes({prop::title});
    cleared[at(asf::text::author)] = removes({prop::artist});
    cleared[at(asf::text::copyright)] = removes({prop::copyright});
    cleared[at(asf::text::description)] = removes({prop::description, prop::comment});
    asf::text_set dropped = cleared;
    dropped[at(asf::text::title)] = dropped[at(asf::text::title)] || sets(prop::title);
    dropped[at(asf::text::copyright)] = dropped[at(asf::text::copyright)] || sets(prop::copyright);
    dropped[at(asf::text::description)] = dropped[at(asf::text::description)] || sets(prop::description);
    if (std::none_of(dropped.begin(), dropped.end(), [](bool b) { return b; }))
        return {};
    return [cleared, dropped](platform::write_fs_i& fs, const std::string& copy) -> written {
        if (const platform::result<void> r = asf::clear_texts(fs, copy, cleared, dropped); !r)
            return written::failure(r);
        return write_notice{};
    };
}

// The write of update() once its edits are checked.
written write_checked(const te::file_path& path, const metadata_edits& edits, const write_options& options,
                      platform::write_fs_i& fs)
{
    if (!te::file_type::find(path.str().c_str()).can_embed_xmp())
        return write_sidecar(sidecar_of(path).str(), edits, options, fs);
    if (has_id3v22_tag(path))
        return write_instead_to_sidecar(path, edits, options, fs, "its ID3v2.2 tag has no frame for an XMP packet");
    const int stars = is_jpeg(path) && touches_rating(edits) ? std::clamp(edits.values.get_int(prop::rating, 0), 0, 5) : -1;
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
    // The tags the program shows are those of the packet and of the IPTC
    // keywords together: the edited list goes into both, so that readers
    // that take one of them (the packet first) show the same list.
    const bool tags = jpeg && touches_tags(edits);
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
        written_tags->clear();
        for (str::cached tag : subject_of(xmp))
            written_tags->emplace_back(tag.c_str());
        return true;
    }, patch, fs, jpeg ? &legacy : nullptr, {}, asf_step(path, edits));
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
    auto text = exact_size > 0 && exact_size <= 0xFFFFFFFFu
                    ? serialise(xmp.get(), XMP_SERIAL_EXACTPACKETLENGTH, static_cast<std::uint32_t>(exact_size))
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
