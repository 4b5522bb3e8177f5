// views/info_lines.h: the information lines of the media panel for the
// item the display shows: play, title (and the download icon of a cloud
// item), flag, duplicates, rating (not for cloud items), the media-tools
// icon (media view only), full screen, the file name when the title
// differs, the kind icon, then one clickable line per property: size and
// codecs, audio tracks (only when there are two or more), format, bit
// rate, date and size, camera (FNumber before Aperture), music and shows
// (Artist before AlbumArtist), place and tags; finally the description,
// the comment and the synopsis joined without repeating the title or the
// description. A property line searches for its value when clicked.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>

namespace prop {
class set;
}

namespace te {

class file_item;
class media_control;

// Fills `panel`'s element list and description with the lines of `item`,
// the shown item, as seen from view mode `view` (te::view_mode).
void build_info_lines(media_control& panel, const std::shared_ptr<file_item>& item, int view);

// The description text of `properties` under `title`: Description unless
// it is the title, Comment unless it is the title or the Description, and
// Synopsis, joined by "\n".
std::string description_text(const prop::set& properties, const std::string& title);

}  // namespace te
