// metadata/edit_check.h: the check every metadata writer runs on the edits
// it is given, before any file is touched, so that no edit is dropped while
// the write reports success. A rating outside 0..5 stars is refused; a text
// that is not valid UTF-8 (which the XMP toolkit would refuse to store) is
// written repaired, each ill-formed part as U+FFFD, and the write says so.
// Pure; any thread.
#pragma once

#include <string>

namespace prop {
struct metadata_edits;
}

namespace te {

// What check_edits found.
struct edit_check {
    bool ok = true;
    std::string error;   // why the edits are refused, when not ok
    std::string notice;  // what was changed to store them ("" for nothing)
};

// Refuses `edits` (ok false, `error` naming the value) when they set a
// Rating outside 0..5; else replaces every text value and place name that
// is not valid UTF-8 by its repaired form (str::repaired_utf8) and names
// the keys so changed in `notice`.
[[nodiscard]] edit_check check_edits(prop::metadata_edits& edits);

}  // namespace te
