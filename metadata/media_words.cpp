// metadata/media_words.cpp: media kind words and genre lists.
#include "metadata/media_words.h"

#include <algorithm>

namespace prop {
namespace {

// Callers pass these kinds as plain ints, so the values are part of the interface the header
// describes and cannot be renumbered here alone.
constexpr int kind_video = 2;
constexpr int kind_audio = 3;
constexpr int kind_photo = 1;
constexpr int kind_media = 101;
constexpr int kind_playable = 102;
constexpr int kind_any = 103;

// The list is built on the first call, which the language makes safe when several threads arrive
// at once, and the returned reference stays valid until the process ends. The other lists work the
// same way.
const std::vector<std::string>& photo_genres()
{
    static const std::vector<std::string> words = {
        "Abstract", "Action", "Aerial", "Analog", "Architectural", "Aviation", "Candid", "Close-up",
        "Cloudscape", "Conceptual", "Concert", "Conservation", "Documentary", "Family", "Fashion",
        "Film still", "Fine-art", "Fire", "Fireworks", "Food", "Forensic", "Geophotography", "Glamour",
        "High key", "High-speed", "Kirlian", "Landscape", "Lifestyle", "Lo-fi", "Lomography",
        "Long-exposure", "Low key", "Macro", "Medical", "Monochrome", "Narrative", "Night", "Panorama",
        "Panoramic", "Pellier Noir", "Photo op", "Photobiography", "Photojournalism", "Photowalking",
        "Polaroid", "Portrait", "Satellite", "Social", "Soft focus", "Star trail", "Still life", "Stock",
        "Street", "Subminiature", "Time-lapse", "Travel", "Ultraviolet", "Underwater", "Vernacular",
        "Vintage", "War"};
    return words;
}

const std::vector<std::string>& music_genres()
{
    static const std::vector<std::string> words = {
        "Alternative", "Blues", "Brazilian", "Children's", "Christian & Gospel", "Classical", "Comedy",
        "Country", "Dance", "Easy Listening", "Electronic", "Fitness & Workout", "Hip-Hop/Rap", "Holiday",
        "Instrumental", "Jazz", "Latin", "New Age", "Opera", "Pop", "R&B", "Reggae", "Rock",
        "Singer/Songwriter", "Soul", "Soundtrack", "Vocal", "World"};
    return words;
}

const std::vector<std::string>& video_genres()
{
    static const std::vector<std::string> words = {
        "Action & Adventure", "Animation", "Anime", "Classic", "Comedy", "Concert Films", "Documentary",
        "Drama", "Foreign", "Holiday", "Horror", "Independent", "Kids", "Kids & Family",
        "Music Documentaries", "Music Feature Films", "Musicals", "Nonfiction", "Podcast", "Reality TV",
        "Romance", "Sci-Fi & Fantasy", "Short Films", "Special Interest", "Sports", "Teens", "Thriller",
        "Urban", "Western"};
    return words;
}

// The first call also builds the three lists it merges.
const std::vector<std::string>& all_genres()
{
    static const std::vector<std::string> words = [] {
        // A copy, so that the sorting below leaves the photo list in its own order.
        std::vector<std::string> merged = photo_genres();
        merged.insert(merged.end(), music_genres().begin(), music_genres().end());
        merged.insert(merged.end(), video_genres().begin(), video_genres().end());
        // Sorting has to come before std::unique, which drops only equal neighbours. "Comedy" and
        // "Holiday" stand in both the music and the video list, and "Documentary" in both the
        // photo and the video list; each is left once.
        std::sort(merged.begin(), merged.end());
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        return merged;
    }();
    return words;
}

}  // namespace

// `plural` matters only for videos and photos; the other words have one form.
const char* media_type_name(int kind, bool plural)
{
    switch (kind) {
    case kind_video:
        return plural ? "videos" : "video";
    case kind_audio:
        return "audio";
    case kind_media:
        return "media";
    case kind_playable:
        return "playable";
    // Also takes kind 103, which has no word of its own here, and any unknown number.
    default:
        return plural ? "photos" : "photo";
    }
}

// Returns a reference to the shared list, so a caller that wants to change the words must copy it.
const std::vector<std::string>& suggestion_list(int kind)
{
    switch (kind) {
    case kind_photo:
        return photo_genres();
    case kind_audio:
        return music_genres();
    case kind_any:
        return all_genres();
    // Video (2), media (101) and playable (102) all end here, as do unknown numbers.
    default:
        return video_genres();
    }
}

}  // namespace prop
