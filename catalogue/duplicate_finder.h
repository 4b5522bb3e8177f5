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
//    core, each thread with one mark per path, in the order the signature
//    index keeps the signatures, so that neighbouring searches share what
//    the cache holds.
// Keys and paths are numbered in tables of open addressing and the lists
// kept as (group, number) pairs, ordered by group once before counting:
// nothing is allocated per key or per match. Memory grows with the result
// files and the candidates that match, time with them and with the similar
// pairs of distinct signatures.
//
// One finder serves one call on one thread (its constructor and apply
// start and join their helpers). Once `stop` is requested a finder stops
// early and apply leaves every count as it was: the caller is closing and
// drops the result.
#pragma once

#include "catalogue/numbered_keys.h"
#include "catalogue/signature_index.h"
#include "foundation/file_path.h"
#include "media/image_signature.h"
#include "metadata/property_set.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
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

    // What a candidate matches (see look_up).
    struct found_candidate;

    // The groups a candidate matches by rule 1 (when `by_name`) and by
    // rules 2 to 4 (when `by_keys`), found without changing the finder, so
    // that any number of threads may look up at once while none adds. A
    // signature that is no result signature is left for add_found, which
    // reads it: it must stay in place until then. Nothing matched gives an
    // empty found_candidate.
    [[nodiscard]] found_candidate look_up(const file_path& path, bool by_name, str::cached name, std::uint64_t size,
                                          bool by_keys, const prop::set& properties,
                                          const image_signature& signature) const;

    // Files what look_up found, in order, as add_by_name_and_size and
    // add_candidate would have (one thread, as they).
    void add_found(std::span<const found_candidate> found);

    // Rules 2 to 4 for each result file as a candidate of its own (as
    // add_candidate with its path, properties and signature, without
    // looking its keys up again).
    void add_result_files();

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

    // Numbers filed under groups: (group, number) pairs in the order
    // added, then, once sealed, the numbers in one array ordered by group.
    class group_lists {
    public:
        void add(std::uint32_t group, std::uint32_t number) { m_pairs.emplace_back(group, number); }
        // Orders what was added by group, for `groups` groups (each added
        // group below it); add() no more. Throws std::bad_alloc.
        void seal(std::size_t groups);
        // The numbers filed under `group`, once sealed.
        [[nodiscard]] std::span<const std::uint32_t> of(std::uint32_t group) const
        {
            return {m_numbers.data() + m_first[group], m_numbers.data() + m_first[group + 1]};
        }

    private:
        std::vector<std::pair<std::uint32_t, std::uint32_t>> m_pairs;
        std::vector<std::uint32_t> m_first;  // per group, then the end
        std::vector<std::uint32_t> m_numbers;
    };

public:
    // The groups a candidate matches by rules 2 to 4 (none where it does
    // not). A signature group is a result signature's number, or
    // m_by_signature.size() + the number of another candidate signature that
    // is similar to some result signature.
    struct matched {
        std::uint32_t signature = none;
        std::uint32_t song = none;
        std::uint32_t shot = none;
        [[nodiscard]] bool is_empty() const { return signature == none && song == none && shot == none; }
    };
    struct found_candidate {
        file_path path;
        std::uint32_t name = none;  // its name group
        matched groups;
        // A signature that is no result signature, its group not looked up.
        const image_signature* other = nullptr;
        std::uint64_t path_hash = 0;  // for numbering the path
        [[nodiscard]] bool is_empty() const { return name == none && groups.is_empty() && other == nullptr; }
    };

private:
    // The keys a result file is filed under (none where it has no such key).
    struct filed_keys {
        std::uint32_t name = none;
        std::uint32_t signature = none;
        std::uint32_t song = none;
        std::uint32_t shot = none;
    };

    // The keys of a result file and their hashes (numbered_keys::hash_of),
    // read on every core before the files are filed; a key is absent
    // (null) where the file is filed under none.
    struct read_keys {
        std::pair<str::cached, std::uint64_t> name;
        const image_signature* signature = nullptr;
        std::pair<const char*, const char*> song{nullptr, nullptr};
        shot_key shot{nullptr, nullptr, 0};
        std::uint64_t name_hash = 0, signature_hash = 0, song_hash = 0, shot_hash = 0;
    };
    // Sets `keys` to those of result files [first, last).
    void read_file_keys(std::size_t first, std::size_t last, std::vector<read_keys>& keys) const;
    // Files result files first, first + 1... under the groups of `keys`.
    void file_result_files(std::size_t first, const std::vector<read_keys>& keys);

    [[nodiscard]] matched match(const prop::set& properties, const image_signature& signature);
    // match() without looking up a signature that is no result signature:
    // true in `other` then.
    [[nodiscard]] matched match_filed(const prop::set& properties, const image_signature& signature,
                                      bool& other) const;
    // The signature group of a candidate's signature that is not a result
    // signature, or none when it is similar to none of them.
    std::uint32_t other_group_of(const image_signature& signature);
    // Files result file `i`, at `path` with hash `path_hash`, as a
    // candidate (see add_result_files).
    void add_result_file(std::size_t i, const file_path& path, std::uint64_t path_hash);
    // The number of `path`, given when new; `hash` is its hash_of.
    std::uint32_t number_of(const file_path& path);
    std::uint32_t number_of(const file_path& path, std::uint64_t hash);
    void file(const matched& found, std::uint32_t path);
    // The result files in runs of equal (signature, song, shot) groups,
    // the runs in the signature index's order; `runs` gets the first of
    // each run, then the end.
    [[nodiscard]] std::vector<std::uint32_t> files_in_runs(std::vector<std::size_t>& runs) const;
    // The counts of the result files, by file; empty when stopped. The
    // lists must be sealed.
    [[nodiscard]] std::vector<std::int32_t> count() const;

    const std::vector<std::shared_ptr<file_item>>& m_files;
    std::stop_token m_stop;
    std::vector<filed_keys> m_keys;  // per result file

    numbered_keys<std::pair<str::cached, std::uint64_t>, name_size_hash> m_by_name;
    numbered_keys<std::pair<const char*, const char*>, text_pair_hash, text_pair_eq> m_by_song;
    numbered_keys<shot_key, shot_hash, shot_eq> m_by_shot;
    // The distinct signatures of the result's photos and videos, and their
    // index.
    numbered_keys<image_signature, image_signature_hash> m_by_signature;
    std::unique_ptr<signature_index> m_signature_index;

    // The candidates' paths by number, and the numbers matched per group.
    numbered_keys<file_path> m_numbers;
    group_lists m_name_paths;       // per name group
    group_lists m_song_paths;       // per song group
    group_lists m_shot_paths;       // per shot group
    group_lists m_signature_paths;  // per signature group
    // Candidate signatures that are no result signature, and by their
    // number the number among those similar to one (else none).
    numbered_keys<image_signature, image_signature_hash> m_others;
    std::vector<std::uint32_t> m_other_groups;
    std::vector<image_signature> m_other_signatures;
};

}  // namespace te
