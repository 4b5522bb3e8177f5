// web/mime_boundary.h: the boundary between the parts of a MIME body (a
// mail with attachments, a posted form). A fixed boundary lets any content
// line equal to it forge a part; this one is random for each body and
// chosen again while a content holds it. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace te {

// "tsv_" and 32 random hex digits (no character that needs quoting in a
// header), occurring in none of `contents`.
std::string new_mime_boundary(const std::vector<std::string_view>& contents);

}  // namespace te
