/*
 * Reduces a file's song, shot and signature to hashes and flags, and tests candidates against
 * those of a whole result. song_texts and shot_texts decide whether a file has a key at all;
 * duplicate_keys::of hashes what they return, and lazy_duplicate_keys keeps the outcome for
 * concurrent readers. A duplicate_filter collects and seals its hash sets in the constructor,
 * after which lookups only read them.
 */
#include "catalogue/duplicate_keys.h"

#include "catalogue/file_item.h"
#include "foundation/hash_mix.h"
#include "foundation/text.h"

#include <algorithm>
#include <functional>

namespace te {

std::optional<song_texts> song_texts::of(const prop::set& properties)
{
    const char* artist = properties.get_text(prop::album_artist, "");
    const char* title = properties.get_text(prop::title, "");
    if (!*artist || !*title)
        return std::nullopt;
    return song_texts{artist, title};
}

std::optional<shot_texts> shot_texts::of(const prop::set& properties)
{
    const char* camera = properties.get_text(prop::camera, "");
    const char* name = properties.get_text(prop::file_name, "");
    const std::uint64_t day = properties.get_date(prop::created, date_t()).day_number();
    if (!*camera || !*name || day == 0)
        return std::nullopt;
    return shot_texts{camera, name, day};
}

duplicate_keys duplicate_keys::of(const prop::set& properties, const image_signature& signature)
{
    duplicate_keys keys;
    keys.has_signature = !signature.is_empty();
    if (const auto song = song_texts::of(properties)) {
        keys.has_song = true;
        // The 0 marks where the artist ends, so "ab" with "c" does not feed the hash the same run
        // as "a" with "bc".
        keys.song = str::ihash().append(song->artist).append_number(0).append(song->title).value();
    }
    if (const auto shot = shot_texts::of(properties)) {
        keys.has_shot = true;
        keys.shot = str::ihash()
                        .append(shot->camera)
                        .append_number(0)
                        .append(shot->name)
                        .append_number(static_cast<std::uint32_t>(shot->day))
                        .append_number(static_cast<std::uint32_t>(shot->day >> 32))
                        .value();
    }
    return keys;
}

duplicate_keys lazy_duplicate_keys::get(const prop::set& properties, const image_signature& signature_) const
{
    // The `made` bit keeps m_made nonzero even for a file without keys (0x80), so that answer is
    // kept too; a song alone gives 0x81. The acquire load pairs with the release store below,
    // which makes the hashes stored before it visible here.
    if (const std::uint8_t bits = m_made.load(std::memory_order_acquire)) {
        const std::uint64_t hashes = m_hashes.load(std::memory_order_relaxed);
        return {static_cast<std::uint32_t>(hashes >> 32), static_cast<std::uint32_t>(hashes),
                (bits & song) != 0, (bits & shot) != 0, (bits & signature) != 0};
    }
    const duplicate_keys keys = duplicate_keys::of(properties, signature_);
    m_hashes.store(std::uint64_t{keys.song} << 32 | keys.shot, std::memory_order_relaxed);
    m_made.store(made | (keys.has_song ? song : 0) | (keys.has_shot ? shot : 0) |
                     (keys.has_signature ? signature : 0),
                 std::memory_order_release);
    return keys;
}

duplicate_filter::duplicate_filter(const std::vector<std::shared_ptr<file_item>>& files)
{
    for (const auto& file : files) {
        // The empty signature leaves has_signature false: signatures count only for photos and
        // videos, which the test below sees to.
        const duplicate_keys keys = duplicate_keys::of(file->properties, image_signature{});
        if (keys.has_song)
            m_songs.add(keys.song);
        if (keys.has_shot)
            m_shots.add(keys.shot);
        if ((file->kind == file_kind::photo || file->kind == file_kind::video) && !file->signature.is_empty())
            m_pictured = true;
        m_names.add(name_hash(file->name, file->size));
    }
    m_songs.seal();
    m_shots.seal();
    m_names.seal();
}

std::uint64_t duplicate_filter::name_hash(str::cached name, std::uint64_t size)
{
    return hash_mix(std::hash<str::cached>()(name), size);
}

void duplicate_filter::hash_set::add(std::uint64_t hash)
{
    // Hashes 5 and 16389 share bit 5, so a set bit still needs the exact search, while a clear bit
    // proves absence.
    m_bits.set(hash % table_bits);
    m_sorted.push_back(hash);
}

void duplicate_filter::hash_set::seal()
{
    // Sorting comes first because std::unique drops only neighbouring equals and the binary search
    // needs the order: 7, 3, 7 becomes 3, 7.
    std::sort(m_sorted.begin(), m_sorted.end());
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
}

bool duplicate_filter::hash_set::contains_exactly(std::uint64_t hash) const
{
    return std::binary_search(m_sorted.begin(), m_sorted.end(), hash);
}

}  // namespace te
