// catalogue/duplicate_finder.h: counts, for each file of a query result, the
// distinct paths that look like copies of it. A candidate (path, properties,
// signature) matches a result file when:
//  1. it has the file's name and size (add_by_name_and_size);
//  2. both have signatures and the file is a photo or video, and the
//     signatures are similar (te::signature_is_similar);
//  3. both have the same non-empty AlbumArtist and Title; or
//  4. both have the same non-empty Camera and FileName and the same day of
//     Created.
// Texts compare without regard to ASCII case.
//
// Nothing is kept per matching pair, so that a folder of thousands of
// copies of one picture costs what thousands of distinct pictures cost:
//  - result files are filed in groups under each key: one group per
//    (name, size), per distinct signature, per song and per shot; the
//    signature groups are filed in a te::signature_index;
//  - a candidate that matches anything gets a number for its path, and
//    that number goes into the list of each group it matches: its name,
//    song and shot group, and its signature's (a result signature's, or
//    one of its own, filed in a second index when the counting starts,
//    when it only looks like some);
//  - apply() counts, for the result files of one signature, song and shot
//    group together, the distinct paths of the candidate lists of their
//    similar signatures, their song and their shot once, then adds each
//    file's own name matches not counted yet. Groups are counted on every
//    core, each thread with one mark per path.
// Memory grows with the result files and the candidates that match, time
// with them and with the similar pairs of distinct signatures.
//
// One finder serves one call on one thread (apply starts and joins its
// helpers). Once `stop` is requested a finder stops early and apply leaves
// every count as it was: the caller is closing and drops the result.
#pragma once

#include "catalogue/signature_index.h"
#include "foundation/file_path.h"
#include "media/image_signature.h"
#include "metadata/property_set.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <unordered_map>
#include <vector>

namespace te {

class file_item;

class duplicate_finder {
public:
    // Files the result files in their groups (read only; they must outlive
    // the finder). Throws std::bad_alloc.
    explicit duplicate_finder(const std::vector<std::shared_ptr<file_item>>& files, std::stop_token stop = {});

    // Rule 1 for a candidate known by its name and size.
    void add_by_name_and_size(const file_path& path, str::cached name, std::uint64_t size);

    // Rules 2 to 4 for a candidate.
    void add_candidate(const file_path& path, const prop::set& properties, const image_signature& signature);

    // Rules 2 to 4 for a candidate whose path is made only when it matches
    // (most candidates match nothing, and making a path interns its texts).
    template <class MakePath>
    void add_candidate_by(const prop::set& properties, const image_signature& signature, MakePath make_path)
    {
        const matched found = match(properties, signature);
        if (found.is_empty())
            return;
        file(found, number_of(make_path()));
    }

    // Makes room for `count` candidates' paths (a hint; any number works).
    void expect_candidates(std::size_t count) { m_numbers.reserve(count); }

    // Sets each result file's `duplicates` to the number of distinct paths
    // that matched it (0 when none); does nothing once stopped.
    void apply();

private:
    static constexpr std::uint32_t none = 0xffffffff;

    struct text_pair_hash {
        std::size_t operator()(const std::pair<const char*, const char*>& key) const;
    };
    struct text_pair_eq {
        bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const;
    };
    struct shot_key {
        const char* camera;
        const char* name;
        std::uint64_t day;
    };
    struct shot_hash {
        std::size_t operator()(const shot_key& key) const;
    };
    struct shot_eq {
        bool operator()(const shot_key& a, const shot_key& b) const;
    };
    struct name_size_hash {
        std::size_t operator()(const std::pair<str::cached, std::uint64_t>& key) const;
    };

    // The groups a candidate matches by rules 2 to 4 (none where it does
    // not). A signature group is a result signature's number, or
    // m_signatures.size() + the number of another candidate signature that
    // is similar to some result signature.
    struct matched {
        std::uint32_t signature = none;
        std::uint32_t song = none;
        std::uint32_t shot = none;
        [[nodiscard]] bool is_empty() const { return signature == none && song == none && shot == none; }
    };
    // The keys a result file is filed under (none where it has no such key).
    struct filed_keys {
        std::uint32_t name = none;
        std::uint32_t signature = none;
        std::uint32_t song = none;
        std::uint32_t shot = none;
    };

    [[nodiscard]] matched match(const prop::set& properties, const image_signature& signature);
    // The signature group of a candidate's signature that is not a result
    // signature, or none when it is similar to none of them.
    std::uint32_t other_group_of(const image_signature& signature);
    // The number of `path`, given when new.
    std::uint32_t number_of(const file_path& path);
    void file(const matched& found, std::uint32_t path);
    // The counts of the result files, by file; empty when stopped.
    [[nodiscard]] std::vector<std::int32_t> count() const;

    const std::vector<std::shared_ptr<file_item>>& m_files;
    std::stop_token m_stop;
    std::vector<filed_keys> m_keys;  // per result file

    std::unordered_map<std::pair<str::cached, std::uint64_t>, std::uint32_t, name_size_hash> m_by_name;
    std::unordered_map<std::pair<const char*, const char*>, std::uint32_t, text_pair_hash, text_pair_eq> m_by_song;
    std::unordered_map<shot_key, std::uint32_t, shot_hash, shot_eq> m_by_shot;
    // The distinct signatures of the result's photos and videos, and their
    // index.
    std::unordered_map<image_signature, std::uint32_t, image_signature_hash> m_by_signature;
    std::vector<image_signature> m_signatures;
    std::unique_ptr<signature_index> m_signature_index;

    // The candidates' paths by number, and the numbers matched per group.
    std::unordered_map<file_path, std::uint32_t> m_numbers;
    std::vector<std::vector<std::uint32_t>> m_name_paths;       // per name group
    std::vector<std::vector<std::uint32_t>> m_song_paths;       // per song group
    std::vector<std::vector<std::uint32_t>> m_shot_paths;       // per shot group
    std::vector<std::vector<std::uint32_t>> m_signature_paths;  // per signature group
    // Candidate signatures that are no result signature: their number
    // among the others when similar to one, else none.
    std::unordered_map<image_signature, std::uint32_t, image_signature_hash> m_others;
    std::vector<image_signature> m_other_signatures;
};

}  // namespace te
