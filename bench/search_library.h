// bench/search_library.h: a made-up library of photos, videos and songs and
// the search queries asked of it, shared by the search benchmark (speed) and
// the catalogue tests (that each query finds exactly what a plain evaluation
// of the library's own fields finds).
//
// Every item is drawn from its index alone (a fixed pseudo-random stream),
// so both users rebuild the same library. The fields are independent and
// uniform, which puts each query near its intended share of matches:
//  - kind: photo 60 %, video 20 %, song 20 %;
//  - rating 0-5 (0 reads as unrated);
//  - city: one of ten, "Zürich" and "Köln" among them;
//  - tags: one of ten themes ("holiday" ...) and one of fifty "tagNN";
//  - title: "Sunny" or "Misty", one of forty nouns, and one of five hundred
//    made-up words ("xabq" ...);
//  - camera: one of four, photos only;
//  - created: a day from 2004-01-01 to 2023-12-31 (7305 days), noon.
// Header only: the bench folder makes one program per source file.
#pragma once

#include "catalogue/search.h"
#include "foundation/date.h"
#include "foundation/file_path.h"
#include "metadata/file_type.h"
#include "metadata/property_set.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace search_library {

inline constexpr const char* cities[] = {"Paris", "London", "Berlin", "Rome", "Madrid",
                                         "Z\xC3\xBCrich", "K\xC3\xB6ln", "Vienna", "Prague", "Oslo"};
inline constexpr const char* themes[] = {"holiday", "family", "work", "sea", "mountains",
                                         "garden", "party", "city", "snow", "forest"};
inline constexpr const char* nouns[] = {
    "beach", "harbour", "tower", "bridge", "market", "valley", "lake", "castle", "street", "station",
    "meadow", "river", "island", "cliff", "temple", "square", "museum", "orchard", "canyon", "dune",
    "glacier", "jetty", "lagoon", "mill", "quay", "reef", "shore", "spire", "summit", "vineyard",
    "wharf", "abbey", "arcade", "bay", "chapel", "dock", "fjord", "grove", "heath", "inlet"};
inline constexpr const char* cameras[] = {"Canon EOS 5D", "NIKON D750", "X100V", "iPhone 12"};
inline constexpr int first_year = 2004;
inline constexpr int day_count = 7305;  // 2004-01-01 to 2023-12-31

enum class kind { photo, video, song };

// What an item is, before it becomes a property set.
struct fields {
    kind what;
    int rating;       // 0-5
    int city;         // index into cities
    int theme;        // index into themes
    int tag_number;   // 0-49, the tag "tagNN"
    bool sunny;       // the title starts "Sunny", else "Misty"
    int noun;         // index into nouns
    int word;         // 0-499, the made-up word of the title
    int camera;       // index into cameras; photos only
    int day;          // 0 .. day_count - 1, days after 2004-01-01

    std::string name(std::size_t index) const
    {
        const char* extension = what == kind::photo ? ".JPG" : what == kind::video ? ".mp4" : ".mp3";
        return (what == kind::photo ? "IMG_" : what == kind::video ? "VID_" : "track ")
            + std::to_string(index) + extension;
    }
};

// A made-up word for 0-499: 'x', two letters, 'q' ("xhbq" is 33). No other
// text of the library holds an 'x' followed by a letter.
inline std::string made_up_word(int n)
{
    std::string w = "x";
    w += char('a' + n % 26);
    w += char('a' + n / 26);
    w += 'q';
    return w;
}

inline std::string tag_text(int n)
{
    return "tag" + std::to_string(n / 10) + std::to_string(n % 10);
}

// The fields of item `index` (splitmix64 of the index, cut into draws).
inline fields make_fields(std::size_t index)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (index + 1);
    const auto next = [&state](std::uint64_t range) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return int((z ^ (z >> 31)) % range);
    };
    fields f{};
    const int kind_draw = next(10);
    f.what = kind_draw < 6 ? kind::photo : kind_draw < 8 ? kind::video : kind::song;
    f.rating = next(6);
    f.city = next(10);
    f.theme = next(10);
    f.tag_number = next(50);
    f.sunny = next(2) == 0;
    f.noun = next(40);
    f.word = next(500);
    f.camera = next(4);
    f.day = next(day_count);
    return f;
}

inline te::date_t day_of(int day)
{
    const te::date_t first = *te::date_t::from_civil(te::civil_time{first_year, 1, 1, 12, 0, 0, 0});
    return te::date_t(first.value() + std::uint64_t(day) * te::date_t::ticks_per_day);
}

// The properties an indexer would store for the item.
inline prop::set make_properties(const fields& f, std::size_t index)
{
    prop::set s;
    s.set_string(prop::file_name, f.name(index));
    if (f.rating != 0)
        s.set_int(prop::rating, f.rating);
    s.set_string(prop::city, cities[f.city]);
    s.set_string(prop::tag, themes[f.theme]);
    s.set_string(prop::tag, tag_text(f.tag_number));
    s.set_string(prop::title, std::string(f.sunny ? "Sunny " : "Misty ") + nouns[f.noun] + " "
                                  + made_up_word(f.word));
    if (f.what == kind::photo) {
        s.set_string(prop::camera, cameras[f.camera]);
        s.set_real(prop::f_number, 2.8f);
        s.set_pair(prop::dimensions, 6000, 4000);
    }
    s.set_date(prop::created, day_of(f.day));
    s.set_u64_as_real(prop::size, 1'000'000 + index * 17);
    return s;
}

struct item {
    fields raw;
    te::file_path path;
    te::file_kind kind;  // file_type::find of the name, as items keep it
    prop::set properties;
};

inline std::vector<item> make_library(std::size_t count)
{
    std::vector<item> items;
    items.reserve(count);
    const te::folder_path folder("/home/ann/Pictures");
    for (std::size_t i = 0; i < count; ++i) {
        const fields f = make_fields(i);
        const prop::set grown = make_properties(f, i);
        prop::set stored;  // exact size, as sets loaded from the database are
        stored.assign(grown.begin(), grown.end());
        te::file_path path(folder, f.name(i).c_str());
        const te::file_kind kind = te::file_type::find(path.name().c_str()).kind;
        items.push_back(item{f, std::move(path), kind, std::move(stored)});
    }
    return items;
}

// A query, the share of the library it is meant to match, and the plain
// evaluation of the same question on the fields.
struct query_case {
    const char* name;  // shape and share, e.g. "and_10pct"
    const char* text;
    std::function<bool(const fields&)> reference;
};

inline const std::vector<query_case>& queries()
{
    using f = const fields&;
    const auto year_from = [](int year) { return (year - first_year) * 365 + (year - first_year + 3) / 4; };
    static const std::vector<query_case> all = {
        // A plain AND list.
        {"and_50pct", "@photo with:Rating", [](f x) { return x.what == kind::photo && x.rating > 0; }},
        {"and_10pct", "#holiday with:Rating", [](f x) { return x.theme == 0 && x.rating > 0; }},
        {"and_0.2pct", "#holiday city:Paris >=4 @photo",
         [](f x) { return x.theme == 0 && x.city == 0 && x.rating >= 4 && x.what == kind::photo; }},
        // An OR inside a group.
        {"or_group_50pct", "with:Created (>=4 or #holiday or #family)",
         [](f x) { return x.rating >= 4 || x.theme == 0 || x.theme == 1; }},
        {"or_group_10pct", "(city:Paris or city:Rome) (>=4 or #holiday)",
         [](f x) { return (x.city == 0 || x.city == 3) && (x.rating >= 4 || x.theme == 0); }},
        {"or_group_0.2pct", "(city:Paris or city:Rome) (#tag07 or #tag21) >=4",
         [](f x) {
             return (x.city == 0 || x.city == 3) && (x.tag_number == 7 || x.tag_number == 21) && x.rating >= 4;
         }},
        // Negated terms.
        {"not_50pct", "-@audio -city:Paris -#holiday -5",
         [](f x) { return x.what != kind::song && x.city != 0 && x.theme != 0 && x.rating != 5; }},
        {"not_10pct", "@video -#holiday -city:Paris -5",
         [](f x) { return x.what == kind::video && x.theme != 0 && x.city != 0 && x.rating != 5; }},
        {"not_0.2pct", "#holiday city:Paris >=3 -@photo -#tag07",
         [](f x) {
             return x.theme == 0 && x.city == 0 && x.rating >= 3 && x.what != kind::photo && x.tag_number != 7;
         }},
        // A range of dates.
        {"dates_50pct", "created:>=2014-01-01 and created:<=2023-12-31",
         [=](f x) { return x.day >= year_from(2014); }},
        {"dates_10pct", "created:>=2010-01-01 and created:<2012-01-01",
         [=](f x) { return x.day >= year_from(2010) && x.day < year_from(2012); }},
        {"dates_0.2pct", "created:>=2010-03-01 and created:<2010-03-15",
         [=](f x) { return x.day >= year_from(2010) + 59 && x.day < year_from(2010) + 73; }},
        // A word anywhere in the texts.
        {"word_50pct", "sunny", [](f x) { return x.sunny; }},
        {"word_10pct", "paris", [](f x) { return x.city == 0; }},
        {"word_0.2pct", "xhbq", [](f x) { return x.word == 33; }},
    };
    return all;
}

}  // namespace search_library
