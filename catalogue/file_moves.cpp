#include "catalogue/file_moves.h"

#include "foundation/file_path.h"
#include "foundation/text_format.h"

namespace te {

namespace {

std::string failure(const char* what, const file_move& move, const platform::io_result& result)
{
    return str::format(what, move.from.c_str(), move.to.c_str(), result.text().c_str());
}

}  // namespace

bool move_together(const std::vector<file_move>& moves, std::string& error, platform::write_fs_i& fs)
{
    for (std::size_t done = 0; done < moves.size(); ++done) {
        const platform::io_result moved = fs.move_no_replace(moves[done].from, moves[done].to);
        if (moved)
            continue;
        error = failure("Cannot rename %s to %s: %s.", moves[done], moved);
        while (done-- > 0) {
            const file_move back{moves[done].to, moves[done].from};
            if (const platform::io_result undone = fs.move_no_replace(back.from, back.to); !undone)
                error += failure(" %s could not be moved back to %s: %s.", back, undone);
        }
        return false;
    }
    return true;
}

bool check_new_name(std::string_view name, std::string& error)
{
    const file_path probe(folder_path("/"), name);  // the empty path for a name with a NUL
    const bool valid = !name.empty() && probe.is_valid() && probe.name().range().view() == name;
    if (!valid)
        error = "The name \"" + std::string(name) + "\" is not valid.";
    return valid;
}

}  // namespace te
