// catalogue/duplicate_keys.h: what can make two files copies in the eyes of
// duplicate_finder, reduced to a few numbers, so that a walk over every
// indexed file and cloud entry hands the finder only the candidates that can
// match a file of the result, and makes no path for the others.
//
// duplicate_keys of a file: whether it has a signature, and the folded
// hashes (str::ihash) of its (AlbumArtist, Title) and of its (Camera,
// FileName, day of Created), each present only when the finder files a file
// under it (both texts non-empty; all three present and the day not 0).
// Texts equal without regard to case (str::icmp) hash alike, so a candidate
// whose hashes miss every result file's cannot match it by these rules.
//
// duplicate_filter: the keys of a result. `may_match` is true for every
// candidate that the finder can pair with a result file by signature, song
// or shot (and for a few more, on hash collisions); `may_share_name` the
// same for the name-and-size rule. These mirror duplicate_finder's rules and
// must change with them. Plain values; a filter is read-only once made, any
// thread.
#pragma once

#include "foundation/string_pool.h"
#include "media/image_signature.h"
#include "metadata/property_set.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace te {

class file_item;

// The texts a file is filed under as a song: AlbumArtist and Title, both
// non-empty; nothing otherwise.
struct song_texts {
    const char* artist;
    const char* title;
    [[nodiscard]] static std::optional<song_texts> of(const prop::set& properties);
};

// The texts and day a file is filed under as a shot: Camera and FileName,
// both non-empty, and the day of Created, not 0; nothing otherwise.
struct shot_texts {
    const char* camera;
    const char* name;
    std::uint64_t day;
    [[nodiscard]] static std::optional<shot_texts> of(const prop::set& properties);
};

struct duplicate_keys {
    std::uint32_t song = 0;  // see has_song
    std::uint32_t shot = 0;  // see has_shot
    bool has_song = false;
    bool has_shot = false;
    bool has_signature = false;  // the signature is not all zero

    // The keys of a file with `properties` and `signature`.
    static duplicate_keys of(const prop::set& properties, const image_signature& signature);
};

// The duplicate keys of a value that readers share, made by the first
// reader that asks for them and kept until the value changes. Readers may
// ask at the same time (they make equal keys; the stores are atomic); the
// owner forgets the keys, with no reader present, whenever the properties
// or the signature change. A copy starts with no keys made.
class lazy_duplicate_keys {
public:
    lazy_duplicate_keys() = default;
    lazy_duplicate_keys(const lazy_duplicate_keys&) noexcept {}
    lazy_duplicate_keys& operator=(const lazy_duplicate_keys&) noexcept
    {
        forget();
        return *this;
    }

    // The keys of `properties` and `signature`, which must be the ones
    // they were made of since the last forget().
    [[nodiscard]] duplicate_keys get(const prop::set& properties, const image_signature& signature) const;

    // Drops the keys made.
    void forget() noexcept { m_made.store(0, std::memory_order_relaxed); }

private:
    static constexpr std::uint8_t made = 0x80, song = 0x1, shot = 0x2, signature = 0x4;
    mutable std::atomic<std::uint64_t> m_hashes{0};  // song << 32 | shot
    mutable std::atomic<std::uint8_t> m_made{0};     // 0: none made; else `made` | the has_ bits
};

class duplicate_filter {
public:
    // The keys of `files` (read now; the filter keeps nothing of them).
    explicit duplicate_filter(const std::vector<std::shared_ptr<file_item>>& files);

    // False only when a candidate with `keys` matches no result file by
    // signature, song or shot.
    [[nodiscard]] bool may_match(const duplicate_keys& keys) const
    {
        return (keys.has_signature && m_pictured) || (keys.has_song && m_songs.contains(keys.song)) ||
               (keys.has_shot && m_shots.contains(keys.shot));
    }

    // True when some result photo or video has a signature.
    [[nodiscard]] bool has_pictured() const { return m_pictured; }
    // The song and shot hashes of the result files, in increasing order,
    // each once.
    [[nodiscard]] const std::vector<std::uint64_t>& songs() const { return m_songs.values(); }
    [[nodiscard]] const std::vector<std::uint64_t>& shots() const { return m_shots.values(); }

    // False only when no result file has this name (the same interned text)
    // and size.
    [[nodiscard]] bool may_share_name(str::cached name, std::uint64_t size) const
    {
        return m_names.contains(name_hash(name, size));
    }

private:
    // A set of hashes: a bit per hash in a small table first (most lookups
    // end there), then the sorted hashes.
    class hash_set {
    public:
        void add(std::uint64_t hash);
        void seal();  // after the last add
        [[nodiscard]] const std::vector<std::uint64_t>& values() const { return m_sorted; }
        [[nodiscard]] bool contains(std::uint64_t hash) const
        {
            return m_bits[hash % table_bits] && contains_exactly(hash);
        }

    private:
        static constexpr std::size_t table_bits = 1 << 14;
        [[nodiscard]] bool contains_exactly(std::uint64_t hash) const;
        std::bitset<table_bits> m_bits;
        std::vector<std::uint64_t> m_sorted;
    };

    static std::uint64_t name_hash(str::cached name, std::uint64_t size);

    bool m_pictured = false;  // some result photo or video has a signature
    hash_set m_songs;
    hash_set m_shots;
    hash_set m_names;
};

}  // namespace te
