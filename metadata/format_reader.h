// metadata/format_reader.h: the one shape of a metadata reader. A reader is
// handed the file's bytes (a bounded source; a read may fail, and a failed
// read ends the structure it belongs to) and its path (for the readers that
// must open the file themselves), and fills a property set and, where the
// file carries one, an embedded picture (a thumbnail or cover). Which reader
// reads which file is the file-type table's reader column, and the registry
// of media/format_readers.h maps it to the function. Readers keep their state
// on the caller's stack; any thread.
#pragma once

#include "metadata/byte_source.h"
#include "platform/result.h"

namespace pix {
class image;
}
namespace prop {
class set;
}
namespace te {

class file_path;

// What a reader reads.
struct reader_input {
    const byte_source_i& bytes;  // the file's bytes
    const file_path& path;       // the file's path; empty for bytes from memory
};

// Reads `input` into `set` and `picture`; what was found before a failure
// stays in both. A success when the reader read the file to its end; fails,
// naming the format and the cause, when it is not of the reader's format or
// its structure ended early (as each reader says). May throw std::bad_alloc.
using format_reader = platform::result<void> (*)(const reader_input& input, pix::image& picture, prop::set& set);

}  // namespace te
