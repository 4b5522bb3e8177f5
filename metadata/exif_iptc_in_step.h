// metadata/exif_iptc_in_step.h: the EXIF and IPTC values of a photo kept
// in step with an edit of its XMP, since readers take them along with the
// packet (most take EXIF over XMP): where a JPEG's EXIF Rating and
// RatingPercent, a position and dates are patched, and which IPTC datasets
// and EXIF entries of a JPEG an edit changes. Any thread.
#pragma once

#include "metadata/exif_visitor.h"
#include "metadata/tag_list.h"
#include "metadata/xmp_placement.h"
#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace prop {
struct metadata_edits;
}
namespace te {
class file_path;
}

namespace prop::xmp_io {

// Changes a photo's own EXIF block in place: edits its bytes and gives the
// number of values it wrote. Never changes the block's size.
using exif_patch = std::function<int(std::span<std::uint8_t>)>;

// A file's EXIF block and where it lies.
struct exif_block {
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset = 0;
};

// The EXIF block of the JPEG or TIFF `path` as `patch` changed it, and its
// offset; an empty block when the file has no EXIF or `patch` wrote
// nothing. A failure (EIO) when the file cannot be read.
platform::result<exif_block> patched_exif(const std::string& path, const exif_patch& patch);

// The keywords of the JPEG, TIFF or Photoshop document `path`'s IPTC, as
// the reader of a JPEG's takes them;
// none when it has no such block or cannot be read.
te::tag_list iptc_keywords(const te::file_path& path);

// True when the JPEG `path` holds a GPS position (latitude and longitude)
// in its own EXIF block.
bool exif_has_gps(const te::file_path& path);

// The EXIF form of the position `edits` sets.
prop::exif::gps_position exif_position_of(const metadata_edits& edits);

// The IPTC datasets the metadata reader takes (iptc_reader.cpp) that an
// edit of `edits` sets or clears, the EXIF description, position, Artist,
// Copyright and XP texts, an AVI's INFO texts and an MP3's ID3 texts.
legacy_edit legacy_edit_of(const metadata_edits& edits);

// The value of an EXIF ASCII entry holding `text`: its bytes and a NUL;
// empty for an empty text.
std::vector<std::uint8_t> exif_ascii_value(const std::string& text);

// The value of an EXIF XP entry (XPTitle, XPKeywords, ...) holding `text`:
// UTF-16LE and a NUL unit; empty for an empty text.
std::vector<std::uint8_t> exif_xp_value(const std::string& text);

// The IPTC keywords `old` (in file order) made the list `tags`: the old
// ones that stay, in their order, then the new ones in the list's order.
// Keywords compare as tags do, without regard to case.
std::vector<std::string> keywords_in_their_order(const std::vector<std::string>& old, const std::vector<std::string>& tags);

}  // namespace prop::xmp_io
