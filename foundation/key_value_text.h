// foundation/key_value_text.h: a map of texts kept as one line of words
// "key:value" separated by blanks, each word quoted so that blanks and
// quotes inside keys and values survive ("a:1" "b:two words"). Pure
// functions, any thread.
#pragma once

#include "foundation/text.h"

#include <map>
#include <string>

namespace str {

// The stored text of `entries`, in key order: each entry as the word
// key + ":" + value, wrapped in double quotes (single quotes when it holds a
// double quote), words separated by one blank. An empty map gives "".
std::string join_key_values(const std::map<std::string, std::string>& entries);

// Reads the words of `text` (split at blanks and tabs; a quoted run is one
// word without its quotes) into `entries`: a word holding ':' sets the key
// before its first ':' to the text after it (either may be empty),
// replacing an earlier entry of that key; words without ':' are skipped.
void split_key_values(text_range text, std::map<std::string, std::string>& entries);

}  // namespace str
