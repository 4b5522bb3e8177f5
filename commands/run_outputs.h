// commands/run_outputs.h: the files one run of a command writes. An output
// is never the run's own source (the same file, by device and inode,
// whatever its path), and no two outputs of one run share a path: a later
// output whose name an earlier one took gets a new name ("a (2).jpg").
// Other existing files are replaced. One worker thread.
#pragma once

#include "foundation/file_path.h"

#include <optional>
#include <set>
#include <string>

namespace te {

// The reason an output is refused when it would replace its source.
inline constexpr char destination_is_original[] = "the destination is the original file";

class run_outputs {
public:
    // The path `source`'s output `wanted` is written to, taken for this
    // run; none when `wanted` is `source` itself.
    std::optional<file_path> claim(const file_path& source, const file_path& wanted);

private:
    std::set<std::string> m_taken;
};

// True when `a` and `b` name one existing file (same device and inode).
bool same_file(const file_path& a, const file_path& b);

}  // namespace te
