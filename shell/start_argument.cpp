// shell/start_argument.cpp: the command line as one value.
#include "shell/start_argument.h"

#include <filesystem>
#include <system_error>

namespace te {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first]))
        ++first;
    while (last > first && is_blank(text[last - 1]))
        --last;
    // When the text is all blanks, first has run up to last, so the length is 0 and the result is
    // empty.
    return text.substr(first, last - first);
}

}  // namespace

std::string start_argument(std::span<const char* const> args)
{
    std::string joined;
    for (const char* arg : args) {
        // The test is on the text so far, not on the position: an empty first argument puts no
        // space before the second.
        if (!joined.empty())
            joined += ' ';
        joined += arg;
    }
    std::string text = trimmed(joined);
    // The size test keeps a single quote character from serving as both ends of a pair. Trimming
    // came first, so blanks inside the quotes stay: "' a '" becomes " a ".
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return text;
}

start_location locate_start(const std::string& argument)
{
    if (argument.empty())
        return {};
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(argument, error).lexically_normal();
    if (error)
        return {};
    // A trailing slash leaves the path without a file name, so "/a/b/" becomes "/a/b" here; the
    // root has no name to fall back on and stays.
    if (!path.has_filename() && path != path.root_path())
        path = path.parent_path();
    // With the error code given, a missing path does not throw: its status matches neither test
    // below and ends in the empty location.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        return {path.string(), {}};
    if (std::filesystem::exists(status))
        return {path.parent_path().string(), path.string()};
    return {};
}

std::string missing_path_message(const std::string& argument)
{
    return "Cannot open \"" + argument + "\": there is no such file or folder.";
}

}  // namespace te
