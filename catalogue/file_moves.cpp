/*
 * Renames a batch of files as one step by rolling back at the first failure, and tests a name by
 * building a path from it. Both report through platform::result, with a full sentence as the error
 * text.
 */
#include "catalogue/file_moves.h"

#include "foundation/file_path.h"
#include "foundation/text_format.h"

#include <cerrno>

namespace te {

namespace {

std::string failure(const char* what, const file_move& move, const platform::io_result& result)
{
    return str::format(what, move.from.c_str(), move.to.c_str(), result.text().c_str());
}

}  // namespace

platform::result<void> move_together(const std::vector<file_move>& moves, platform::write_fs_i& fs)
{
    for (std::size_t done = 0; done < moves.size(); ++done) {
        const platform::io_result moved = fs.move_no_replace(moves[done].from, moves[done].to);
        if (moved)
            continue;
        std::string error = failure("Cannot rename %s to %s: %s.", moves[done], moved);
        // done is the index of the failed move, so the decrement in the test starts at the one
        // before it: when move 2 fails, moves 1 and 0 are undone. A failed undo adds its text and
        // does not stop the loop.
        while (done-- > 0) {
            const file_move back{moves[done].to, moves[done].from};
            if (const platform::io_result undone = fs.move_no_replace(back.from, back.to); !undone)
                error += failure(" %s could not be moved back to %s: %s.", back, undone);
        }
        return platform::result<void>::failure(moved.error, std::move(error));
    }
    return platform::result<void>::success();
}

platform::result<void> check_new_name(std::string_view name)
{
    const file_path probe(folder_path("/"), name);  // the empty path for a name with a NUL
    // The comparison refuses a name that the path does not give back unchanged as its last part.
    if (!name.empty() && probe.is_valid() && probe.name().range().view() == name)
        return platform::result<void>::success();
    return platform::result<void>::failure(EINVAL, "The name \"" + std::string(name) + "\" is not valid.");
}

}  // namespace te
