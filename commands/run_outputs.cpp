#include "commands/run_outputs.h"

#include "platform/file_system.h"

namespace te {

bool same_file(const file_path& a, const file_path& b)
{
    platform::file_info first;
    platform::file_info second;
    return platform::file_attributes_ex(a.str(), first) && platform::file_attributes_ex(b.str(), second) &&
           first.device == second.device && first.inode == second.inode;
}

std::optional<file_path> run_outputs::claim(const file_path& source, const file_path& wanted)
{
    if (same_file(source, wanted))
        return std::nullopt;
    file_path out = wanted;
    const std::string stem = wanted.without_extension().name().c_str();
    for (int n = 2; m_taken.contains(out.str()) || same_file(source, out); ++n)
        out = wanted.replace_stem(stem + " (" + std::to_string(n) + ")");
    m_taken.insert(out.str());
    return out;
}

}  // namespace te
