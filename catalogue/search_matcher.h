// catalogue/search_matcher.h: tests items against a parsed query.
//
// A matcher is made once per query run and then asked about every candidate
// file: when the query has a related item, the file must first be related to
// it (the same file, a similar picture, the same song, the same camera shot,
// or a place within 200 m); then the file's properties, kind and flag state
// must satisfy the terms, evaluated left to right with and/or joins and up
// to 31 nested groups (deeper openings are ignored, surplus closings too).
//
// Matching allocates nothing and reads no clock: the evaluation stack is 32
// entries on the caller's frame and today's date is taken once per matcher.
// The terms are prepared once (term_test.h). A term that cannot change the
// result is not tested: an "and" after a failure, an "or" after a success,
// and a whole group whose level is already decided. A query of clauses
// (single terms and groups without inner groups, each joined only by "and"
// or only by "or") tests its cheapest clauses first, and in each clause
// its cheapest terms first. The file kind is looked up only when something
// needs it, and not at all when the caller knows it. With a memo
// (match_memo.h), each shared text is searched for a free-text word once
// per run. The matcher and its query are read-only during a run, so one
// matcher may serve several threads at once, each with its own memo.
#pragma once

#include "catalogue/search.h"
#include "catalogue/term_test.h"
#include "foundation/file_path.h"
#include "media/image_signature.h"
#include "metadata/file_type.h"
#include "metadata/property_set.h"

#include <cstdint>
#include <span>
#include <vector>

namespace te {

// Match results; stored in items as their match kind.
inline constexpr int match_none = 0;
inline constexpr int match_plain = 1;           // the query has no related item
inline constexpr int match_related = 2;         // the item, a copy, a similar picture, ...
inline constexpr int match_near = 4;            // within 200 m of the related item
inline constexpr int match_near_same_day = 5;   // ... and created on the same day

// Places closer than this are near (kilometres).
inline constexpr double near_distance_km = 0.2;

// A run of a prepared query's terms (search_matcher::ordered[begin, end))
// that gives one value: terms joined only by "and" or only by "or".
struct test_clause {
    std::uint32_t begin;
    std::uint32_t end;
    bool joined_by_or;  // the group's terms are joined by "or" (else by "and")
    int cost;           // the dearest term_test::cost of its terms
};

struct search_matcher {
    const search_t* query;                // not owned; outlives the run
    prop::set related_properties;         // filled by the item index
    image_signature related_signature;    // filled by the item index
    bool needs_flags;                     // some term tests the flag state
    bool has_terms;                       // the query has at least one term
    bool has_related_item;                // the query has a related item
    bool needs_kind;                      // a related item or a file-kind term reads the file kind
    std::uint64_t today;                  // today's UTC day number, for "within N days"
    std::uint64_t id;                     // tells this matcher's memos from others'
    std::vector<term_test> tests;         // each term prepared, in query order
    std::vector<term_test> ordered;       // copies of the terms clause by clause, as `clauses` test them
    std::vector<test_clause> clauses;     // a query of plain clauses, cheapest first; empty otherwise
    bool plain_or = false;                // the clauses are joined by "or" (else by "and")
    int memo_words = 0;                   // free-text terms a memo remembers
    bool lone_word = false;               // the query is one free-text word (maybe negated), nothing else

    // A matcher for `q` with empty related data; today is read from the clock.
    explicit search_matcher(const search_t& q);
    // The same with a given day number of today (FILETIME / ticks per day).
    search_matcher(const search_t& q, std::uint64_t today_day);

    // The match result for one file: match_none, or match_plain when the
    // query has no related item, else match_related, match_near or
    // match_near_same_day. `flag` is the file's flag state (0 none, 1 action,
    // 2 delete); null reads as 0. `memo`, when given, is the calling
    // thread's memo for this run (it is made to serve this matcher); the
    // result is the same with or without one. Throws std::bad_alloc only
    // when a memo's first use cannot allocate its tables.
    [[nodiscard]] int match(const file_path& path, const prop::set& properties,
                            const image_signature& signature, const std::int32_t* flag,
                            match_memo* memo = nullptr) const;

    // The same for a file whose kind the caller has looked up already
    // (file_type::find of the path's name), which saves the look-up.
    [[nodiscard]] int match(const file_path& path, file_kind kind, const prop::set& properties,
                            const image_signature& signature, const std::int32_t* flag,
                            match_memo* memo = nullptr) const;

    // The relation of a file to the related item: match_related, match_near,
    // match_near_same_day or match_none.
    [[nodiscard]] int relation(const file_path& path, file_kind kind, const prop::set& properties,
                               const image_signature& signature) const;

private:
    int match(item_view& item, const file_path& path, const image_signature& signature) const;
    // The public matches for any query but a lone word. Out of line, so
    // that the public calls set up no frame before choosing.
    [[gnu::noinline]] int match_item(const file_path& path, const prop::set& properties,
                                     const image_signature& signature, const std::int32_t* flag,
                                     match_memo* memo) const;
    [[gnu::noinline]] int match_item(const file_path& path, file_kind kind, const prop::set& properties,
                                     const image_signature& signature, const std::int32_t* flag,
                                     match_memo* memo) const;
    // The public matches when `lone_word`; the second makes `memo` serve
    // this matcher first.
    int match_lone_word(const prop::set& properties, match_memo* memo) const;
    [[gnu::noinline]] int serve_and_match_lone_word(const prop::set& properties, match_memo& memo) const;
};

// True when `properties`, of a file of `kind` (folders: file_kind::folder)
// with flag state `flag`, satisfy `terms`. An empty list matches; a single
// term matches when its test agrees with its positive flag. `today` is the
// UTC day number that "within N days" counts from. Prepares the terms on
// each call (allocates); a matcher prepares them once.
[[nodiscard]] bool match_terms(const prop::set& properties, std::span<const search_term> terms,
                               file_kind kind, std::int32_t flag, std::uint64_t today);

// The great-circle distance in kilometres between two places given in
// degrees (Earth diameter 12742 km).
[[nodiscard]] double distance_km(double latitude1, double longitude1, double latitude2,
                                 double longitude2);

}  // namespace te
