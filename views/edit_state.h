// views/edit_state.h: the values the photo editor's panel is bound to,
// loaded from the edited item's properties, and the metadata change they
// amount to against those properties.
//
// Texts are held with LF line ends, as the panel's boxes give them back;
// the item's description and comment are compared after the same
// normalisation, so a stored text with CR LF or bare LF line ends does not
// count as changed by merely being shown. Tags are one text of words: a tag
// holding a blank is quoted, so it survives being split again.
// A plain value; user-interface thread (it is bound to widgets).
#pragma once

#include "foundation/date.h"
#include "media/geometry.h"
#include "media/image_edits.h"
#include "metadata/metadata_edits.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace prop {
class set;
}

namespace te {

struct edit_state {
    std::string title;        // Title
    std::string tags;         // Tag values, sorted, joined by blanks
    std::string copyright;    // Copyright
    std::string description;  // Description ("Caption"), LF line ends
    std::string comment;      // Comment, LF line ends
    std::string artist;       // Artist ("Staring" and "Artist")
    std::string album;
    std::string album_artist;
    std::string genre;
    std::string show;
    date_t created;           // no date: the zero date
    std::int32_t season = 0;
    std::int32_t episode = 0;
    std::int32_t year = 0;
    std::int32_t rating = 0;
    std::array<int, 2> track{};  // number, of
    std::array<int, 2> disk{};
    double straighten = 0;       // degrees, -44.9..44.9
    // The colour sliders, each -1..1.
    double vibrance = 0;
    double darks = 0;
    double midtones = 0;
    double lights = 0;
    double contrast = 0;
    double brightness = 0;
    double saturation = 0;
    // The picture change: the crop quad (stored picture pixels, corners in
    // the order they are seen) and the colour values copied from the sliders.
    pix::image_edits edits;
    // The EXIF orientation (1..8) the loaded picture is seen with: the
    // corner order of the unchanged crop quad.
    int shown = 1;

    // Every field from `properties` (absent: empty, 0, no date); the
    // sliders at 0; the crop quad the whole picture of `picture` size with
    // its corners in the order EXIF orientation `shown` sees them, and the
    // colour values of the edits 0.
    void load(const prop::set& properties, pix::sizei picture, int shown = 1);

    // The crop quad of the whole picture of `picture` size as it is seen.
    pix::quadd whole_quad(pix::sizei picture) const;

    // The change from `properties` to these values: tags added and removed
    // (compared as sets, case-insensitively) and every text, number, date
    // and pair that differs. Empty when nothing differs.
    prop::metadata_edits metadata_edits_from(const prop::set& properties) const;

    // Forgets the picture change (crop quad, resize and colour values 0),
    // so the picture counts as unchanged.
    void clear_edits() { edits = {}; }

    // Copies the seven sliders into the edits' colour values.
    void copy_colors();
    // Sets the seven sliders to 0.
    void reset_colors();
};

// `text` with every CR LF pair and every lone CR turned into LF.
std::string lf_line_ends(std::string_view text);

}  // namespace te
