/*
 * Turns one property of a file item, or a few related ones, into a small key that groups and
 * orders the grid. The by_ functions start from an empty key and fill the numbers and texts they
 * need; operator< then orders the keys, and to_string flattens one into a text. The texts are bare
 * pointers that the key does not own, so their storage must outlive it.
 */
#include "catalogue/group_key.h"

#include "catalogue/file_item.h"
#include "foundation/text.h"
#include "metadata/property_format.h"

#include <cmath>

namespace te {

namespace {

// A property text when present and not empty, else null.
const char* text_of(const file_item& item, const prop::key* k)
{
    return item.properties.is_null(k) ? nullptr : item.properties.get_text(k, nullptr);
}

const char* intern(const std::string& text)
{
    return str::string_pool::instance().intern(str::text_range(text)).c_str();
}

}  // namespace

std::string group_key::to_string() const
{
    std::string out;
    if (number != 0)
        out += std::to_string(number);
    if (text)
        out += text;
    if (number2 != 0) {
        // The bar keeps two numbers apart: 12 and 3 give "12|3", not "123".
        if (!out.empty())
            out += '|';
        out += std::to_string(number2);
    }
    if (text2)
        out += text2;
    if (text3)
        out += text3;
    return out;
}

group_key group_key::by_size(const file_item& item)
{
    group_key k;
    k.key = prop::size;
    const auto rounded = prop::round_size(static_cast<std::int64_t>(item.size));
    // The root keeps the order of the sizes and brings large ones into 32 bits: a rounded size of
    // 4294967296 gives 65536.
    k.number = static_cast<std::int32_t>(std::sqrt(static_cast<double>(rounded)));
    return k;
}

group_key group_key::by_format(const file_item& item)
{
    group_key k;
    k.key = prop::format;
    const std::size_t dot = find_extension(item.name.c_str());
    // dot is the offset of the dot itself, so for "a.jpg" it is 1 and the text starts at 2, "jpg".
    // Without the Format property the text stays null.
    if (!item.properties.is_null(prop::format))
        k.text = intern(dot == std::string_view::npos ? std::string() : std::string(item.name.c_str() + dot + 1));
    return k;
}

group_key group_key::by_location(const file_item& item)
{
    group_key k;
    k.key = prop::country;
    k.text = text_of(item, prop::country);
    k.text2 = text_of(item, prop::state);
    k.text3 = text_of(item, prop::city);
    return k;
}

group_key group_key::by_camera(const file_item& item)
{
    group_key k;
    k.key = prop::camera_manufacturer;
    k.text = text_of(item, prop::camera_manufacturer);
    k.text2 = text_of(item, prop::camera);
    return k;
}

group_key group_key::by_show_or_album(const file_item& item)
{
    group_key k;
    if (const char* show = text_of(item, prop::show)) {
        k.key = prop::show;
        k.text = show;
        // operator< sorts number2 downwards, so season 2 of a show comes before season 1.
        k.number2 = item.properties.get_int(prop::season, 0);
        return k;
    }
    if ((k.text = text_of(item, prop::album_artist)))
        k.key = prop::album_artist;
    else if ((k.text = text_of(item, prop::artist)))
        k.key = prop::artist;
    // The artist stays in text while key moves on to the album, so albums sort under their artist.
    // With no artist and no album, key stays prop::null.
    if (const char* album = text_of(item, prop::album)) {
        k.key = prop::album;
        k.text2 = album;
    }
    return k;
}

group_key group_key::by_date(const file_item& item, const prop::key* date_key, bool reverse, bool day_mode,
                             std::uint64_t today)
{
    group_key k;
    k.key = date_key;
    const date_t date = item.properties.get_date(date_key, date_t());
    if (!day_mode) {
        k.number = date.year_month();
        k.reverse = reverse;
        return k;
    }
    const std::uint64_t day = date.day_number();
    k.number = static_cast<std::int32_t>(day);
    // Adding 1 to day, rather than taking 1 from today, avoids an unsigned wrap when today is 0.
    if (day == today)
        k.text = "Today";
    else if (day + 1 == today)
        k.text = "Yesterday";
    else
        k.text = intern(date.to_date_text(/*short_form=*/false));
    return k;
}

group_key group_key::by_rating(const file_item& item)
{
    group_key k;
    k.key = prop::rating;
    // An item without a rating gets 0 and so sorts ahead of those with a positive one.
    k.number = item.properties.get_int(prop::rating, 0);
    return k;
}

group_key group_key::by_megapixels(const file_item& item)
{
    group_key k;
    k.key = prop::megapixels;
    k.number = prop::megapixel_step(item.properties.get_real(prop::megapixels, 0.0f));
    // The text is compared after the step, so two items of one step with different texts have
    // different keys.
    k.text = intern(item.properties.text(prop::megapixels, /*approximate=*/false));
    return k;
}

// Keys of which neither is less count as equivalent, so a difference in letter case or in key
// alone does not separate them.
bool operator<(const group_key& a, const group_key& b)
{
    if (a.number != b.number)
        return a.number < b.number;
    if (const int texts = str::icmp(a.text, b.text); texts != 0)
        return texts < 0;
    if (a.number2 != b.number2)
        return a.number2 > b.number2;
    if (const int texts = str::icmp(a.text2, b.text2); texts != 0)
        return texts < 0;
    return str::icmp(a.text3, b.text3) < 0;
}

}  // namespace te
