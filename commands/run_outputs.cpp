/*
 * Writes one copy per source file while keeping the outputs of a run apart from each other and
 * from their own source. write_copies asks for a wanted name, has run_outputs::claim settle the
 * final path, and only then calls the writer. A claimed path stays taken for the rest of the run,
 * even if writing it fails.
 */
#include "commands/run_outputs.h"

#include "foundation/status.h"
#include "platform/file_system.h"

namespace te {

bool same_file(const file_path& a, const file_path& b)
{
    const auto first = platform::file_attributes_ex(a.str());
    const auto second = platform::file_attributes_ex(b.str());
    // A path without attributes, such as an output not yet written, matches nothing.
    return first && second && first->device == second->device && first->inode == second->inode;
}

std::optional<file_path> run_outputs::claim(const file_path& source, const file_path& wanted)
{
    if (same_file(source, wanted))
        return std::nullopt;
    file_path out = wanted;
    const std::string stem = wanted.without_extension().name().c_str();
    // The number is put on the wanted stem each time, so a third "a.jpg" becomes "a (3).jpg", not
    // "a (2) (3).jpg". The source is tested again because a numbered name may be the source
    // itself.
    for (int n = 2; m_taken.contains(out.str()) || same_file(source, out); ++n)
        out = wanted.replace_stem(stem + " (" + std::to_string(n) + ")");
    m_taken.insert(out.str());
    return out;
}

std::optional<file_path> write_copies(const std::vector<file_path>& files, const output_name_fn& wanted,
                                      const copy_writer_fn& write, results_i& results, status_i& status)
{
    run_outputs outputs;
    std::optional<file_path> first;
    for (const file_path& source : files) {
        const std::string name = source.name().c_str();
        results.start_item(name);
        const auto named = wanted(source);
        const auto output = named ? outputs.claim(source, *named) : std::nullopt;
        // A name that was given but not claimed means the source itself; the next branch is then
        // left with sources that got no name.
        if (named && !output) {
            results.record(name + ": " + destination_is_original, item_outcome::failed);
        } else if (!output) {
            results.record(name, item_outcome::failed);
        } else if (const platform::result<void> written = write(source, *output); !written) {
            results.record_failure(name, written.text());
        } else {
            results.record(name, item_outcome::processed);
            if (!first)
                first = *output;
        }
        if (status.is_cancelled())
            break;
    }
    status.complete_with_message("");
    return first;
}

}  // namespace te
