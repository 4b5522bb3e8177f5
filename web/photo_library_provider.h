// web/photo_library_provider.h: the providers that list a photo library
// over its REST interface: Google Photos ("gp") and Facebook ("fb"), which
// runs the same listing, rendition and download steps against a library
// host of its own, signs in through the HTTPS listener, renews its token at
// its Graph host, sets only Created from an item's creation time and gives
// no web page address.
//
// Listing: GET /v1/mediaItems?pageSize=100 (or, for a date range, POST
// /v1/mediaItems:search?pageSize=100 with a date filter), then the same with
// "&pageToken=" and the answer's "nextPageToken" until an answer has none.
// A token given before (known by its digest), a token longer than
// max_page_token_bytes, a page past the configured count or a page of more
// items than it asked for (100, or the configured cap when that is less)
// ends the listing as incomplete, as does a page with an item holding a
// text (a name, an address, a description, a member's name) longer than
// max_item_text_bytes: nothing of that page is kept. Each page's "mediaItems" become cloud
// items (properties from the members of each element) handed to the sink
// once per page, and each item's base address is cached for 3,600 s. Renditions and originals are the base
// address with "=w<width>-h<height>" or "=d" appended, fetched from the host
// it names. Every text put into a path, query or form is percent-encoded.
#pragma once

#include "foundation/digests.h"
#include "web/cloud_provider.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

namespace te {

// The items a listing asks for on each page ("pageSize=100"); a page that
// holds more is refused.
inline constexpr std::size_t listing_page_size = 100;

// The longest page token a listing carries on: a service's tokens are a few
// hundred bytes; a longer one is refused with a clear error.
inline constexpr std::size_t max_page_token_bytes = 8192;

// The longest text of a listed item the listing keeps: a file name, an
// address or a camera's name is at most a few kilobytes; a longer one
// refuses its page with a clear error rather than being held.
inline constexpr std::size_t max_item_text_bytes = 65536;

// The page tokens one listing was given, each held as its SHA-256 digest
// (32 bytes, whatever the token's length), so that a listing of many pages
// of long tokens holds little; two tokens taken for one would end a listing
// early, which a 256-bit digest makes practically impossible.
class page_token_history {
public:
    // True the first time `token` is given, which it remembers; false when
    // it was given before.
    bool first_time(std::string_view token);
    // The bytes held for the tokens given: 32 for each distinct token.
    std::size_t digest_bytes() const { return m_digests.size() * sha256::digest_size; }

private:
    sha256 m_sha;
    std::set<std::array<std::uint8_t, sha256::digest_size>> m_digests;
};

std::unique_ptr<cloud_provider_i> make_google_photos_provider(const cloud_service_config& config);
std::unique_ptr<cloud_provider_i> make_facebook_provider(const cloud_service_config& config);

// The search body of `range`.
std::string media_search_body(const cloud_date_range& range);

// Host and path of a base address: the host from its ninth character to the
// next "/", the path from there. nullopt for an address shorter than 8
// characters, without a "/" after its ninth, or with a host of 100
// characters or more.
struct base_address_parts {
    std::string host;
    std::string path;
};
[[nodiscard]] std::optional<base_address_parts> split_base_address(std::string_view base_url);

}  // namespace te
