// catalogue/group_key.h: the key of a keyed group of the item grid (a day,
// a month, a size step, a place, a camera, a rating, an album or a show),
// made from one file item. Keys order the groups: by `number` ascending,
// then `text` without regard to case, then `number2` descending (the newest
// album year first), then `text2` and `text3`; `key` takes no part. Plain
// value; any thread.
#pragma once

#include "metadata/property_key.h"

#include <cstdint>
#include <string>

namespace te {

class file_item;

struct group_key {
    const prop::key* key = prop::null;  // the property the group is by
    std::int32_t number = 0;
    const char* text = nullptr;   // interned or null
    std::int32_t number2 = 0;
    const char* text2 = nullptr;  // interned or null
    const char* text3 = nullptr;  // interned or null
    bool reverse = false;         // reverse the group's item order

    // The text that names the group's remembered display mode: `number`
    // when not 0, `text`, then `number2` when not 0 (after a "|" when
    // something came before), `text2`, `text3`. An album of Ann from 2019
    // named Rain gives "Ann|2019Rain".
    std::string to_string() const;

    // Size steps: the square root of the rounded size.
    static group_key by_size(const file_item& item);
    // The extension without its dot, when the Format property is present.
    static group_key by_format(const file_item& item);
    // Country, State and City.
    static group_key by_location(const file_item& item);
    // CameraManufacturer and Camera.
    static group_key by_camera(const file_item& item);
    // Show and Season; else AlbumArtist (or Artist) and Album.
    static group_key by_show_or_album(const file_item& item);
    // The date `date_key` (Created or Modified) of the item: with
    // `day_mode`, its day number and the text "Today", "Yesterday" or the
    // long date (never reversed); else year * 100 + month (0 for no
    // plausible date), reversed when `reverse`. `today` is today's day
    // number (UTC).
    static group_key by_date(const file_item& item, const prop::key* date_key, bool reverse, bool day_mode,
                             std::uint64_t today);
    // The Rating value.
    static group_key by_rating(const file_item& item);
    // The megapixel step and its text.
    static group_key by_megapixels(const file_item& item);

    friend bool operator<(const group_key& a, const group_key& b);
};

}  // namespace te
