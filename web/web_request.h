// web/web_request.h: a request the local listener received, read from the
// bytes a browser (or anything else on this machine) sent. The request line
// gives the verb, the path, the query entries (kept percent-encoded, as
// received) and the fragment; header lines are read but not kept; the body
// is what follows the empty line that ends the head. Any bytes give some
// request: nothing here fails or throws except std::bad_alloc. Pure values,
// any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace te {

struct web_request {
    std::string verb;                          // first word of the request line, as received
    std::string path;                          // the target without query and fragment
    std::map<std::string, std::string> query;  // name -> value, both as received; a later name wins
    std::string fragment;                      // after the first "#" of the target
    std::string body;                          // after the empty line; empty without one

    // Reads `text`: lines end at "\n" (one "\r" before it is dropped); the
    // first line is the request line, split at blanks with split_text; its
    // second piece is the target. A "#" in the target starts the fragment; a
    // "?" before it starts the query, split at "&", each piece with an "="
    // giving an entry (pieces without one are dropped). A request line with
    // fewer than two words has an empty path and no query.
    static web_request parse(std::string_view text);
};

// The pieces of `text` between `separator`s: empty pieces are dropped
// except the last, which is always added ("a b" -> a, b; "a " -> a and
// the empty text; "" -> one empty piece).
std::vector<std::string> split_text(std::string_view text, char separator);

// True when `received` holds a whole request head (up to its empty line)
// and as many body bytes as its Content-Length line announces.
bool is_request_complete(std::string_view received);

}  // namespace te
