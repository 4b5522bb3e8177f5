// commands/run_outputs.h: the files one run of a command writes. An output
// is never the run's own source (the same file, by device and inode,
// whatever its path), and no two outputs of one run share a path: a later
// output whose name an earlier one took gets a new name ("a (2).jpg").
// Other existing files are replaced. One worker thread.
#pragma once

#include "foundation/file_path.h"
#include "platform/result.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace te {

class results_i;
class status_i;

// The reason an output is refused when it would replace its source.
inline constexpr char destination_is_original[] = "the destination is the original file";

class run_outputs {
public:
    // The path `source`'s output `wanted` is written to, taken for this
    // run; none when `wanted` is `source` itself.
    [[nodiscard]] std::optional<file_path> claim(const file_path& source, const file_path& wanted);

private:
    std::set<std::string> m_taken;
};

// Where a source's copy goes (none: the source has no copy of this kind).
using output_name_fn = std::function<std::optional<file_path>(const file_path& source)>;
// Writes the copy of `source` at `output`; a failure carries its cause.
using copy_writer_fn = std::function<platform::result<void>(const file_path& source, const file_path& output)>;

// One copy of each of `files`, named by `wanted` and claimed through one
// run_outputs, written by `write`. Each file is one item of `results` (a
// copy that would replace its source fails with destination_is_original;
// a copy not written fails with the writer's cause, which ends the run);
// the run stops after the item during which `status` was cancelled and is
// completed with no message. Returns the first copy written.
[[nodiscard]] std::optional<file_path> write_copies(const std::vector<file_path>& files, const output_name_fn& wanted,
                                      const copy_writer_fn& write, results_i& results, status_i& status);

// True when `a` and `b` name one existing file (same device and inode).
bool same_file(const file_path& a, const file_path& b);

}  // namespace te
