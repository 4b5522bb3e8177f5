// metadata/xmp_edit.h: the edit step every XMP write shares: a metadata
// edit's values, tags and place set in or deleted from a packet (a rating
// goes to xmp:Rating and MicrosoftPhoto:Rating, tags to dc:subject, a
// place to exif:GPS and photoshop:City, State, Country). Any thread once
// the toolkit is initialised.
#pragma once

#include "foundation/date.h"
#include "metadata/tag_list.h"
#include "metadata/xmp_writer.h"

#include <exempi/xmp.h>

#include <string>

namespace prop {
class set;
struct key;
}  // namespace prop

namespace prop::xmp_io {

// Both coordinates are set (180 stands for none).
bool has_coordinates(const metadata_edits& edits);

// The edit names a place: an id, a name or both coordinates.
bool has_place(const metadata_edits& edits);

// The edit sets or removes tags.
bool touches_tags(const metadata_edits& edits);

// The edit sets or removes the rating.
bool touches_rating(const metadata_edits& edits);

// The date `values` holds for `k`, whatever day it names: a date after
// today, which readers take for none, is still the one the edit asks for
// (a clock shifted forward). The zero date when there is none.
te::date_t asked_date(const prop::set& values, const prop::key* k);

// "YYYY:MM:DD hh:mm:ss", the EXIF form of `date`; empty for the zero date
// and one outside the calendar.
std::string exif_date_text(te::date_t date);

// The tags of the set's `Tag` entries, in order.
te::tag_list tags_of(const prop::set& set);

// The tags of the packet's dc:subject, in order.
te::tag_list subject_of(_Xmp* xmp);

// Applies `edits` to the packet. Removing a key deletes its property (an
// empty value there would read as a value). `exif_gps`: the file's EXIF
// holds a position, which counts as coordinates the file has. An edit of
// the tags starts from the packet's and `held_tags` (tags the file holds
// elsewhere, a JPEG's IPTC keywords, which readers show along with them).
void apply_edits(_Xmp* xmp, const metadata_edits& edits, const write_options& options, bool exif_gps = false,
                 const te::tag_list& held_tags = {});

}  // namespace prop::xmp_io
