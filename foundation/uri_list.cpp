// foundation/uri_list.cpp: file URIs and the lists that carry them.
#include "foundation/uri_list.h"

#include "foundation/text.h"
#include "platform/percent_encoding.h"

#include <algorithm>

namespace str {

namespace {

// Builds file URIs from paths and reads lists of them back into local paths. Both list parsers cut
// the text into lines and hand each to add_uri, which files it under paths or refused according to
// local_path_of_uri. That function checks scheme, host and the still escaped path first, then
// decodes the escapes, and only then resolves the elements. The parsers keep no state between
// calls, and one bad line does not stop the rest of a list.
bool starts_with_folded(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // Only the byte from `text` is lowered, so `prefix` has to be given in lower case.
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
    });
}

// `escaped` with its %XX escapes decoded; nothing for a bad escape or NUL.
std::optional<std::string> percent_decode(std::string_view escaped)
{
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        char c = escaped[i];
        if (c == '%') {
            // Both digits must exist: "%4" has size 2 and fails here, "%41" has size 3 and passes.
            if (i + 2 >= escaped.size())
                return std::nullopt;
            const int high = platform::hex_digit_value(escaped[i + 1]);
            const int low = platform::hex_digit_value(escaped[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Catches a raw NUL as well as "%00"; a C string made from such a path would end early.
        if (c == '\0')
            return std::nullopt;
        out += c;
    }
    return out;
}

// The absolute `path` without empty, "." and ".." elements ("/.." is "/").
std::string normal_path(std::string_view path)
{
    std::vector<std::string_view> elements;
    std::size_t i = 0;
    while (i < path.size()) {
        // The last element has no '/' after it; find then gives npos, and min turns that into the
        // end of the path.
        const std::size_t end = std::min(path.find('/', i), path.size());
        const std::string_view element = path.substr(i, end - i);
        if (element == "..") {
            // A ".." with nothing left to remove is dropped, so the path cannot climb above the
            // root: "/a/../../b" becomes "/b".
            if (!elements.empty())
                elements.pop_back();
        } else if (!element.empty() && element != ".") {
            elements.push_back(element);
        }
        i = end + 1;
    }
    if (elements.empty())
        return "/";
    std::string out;
    for (const std::string_view element : elements) {
        out += '/';
        out += element;
    }
    return out;
}

std::string_view without_line_end(std::string_view line)
{
    // Besides the CR of a CR LF pair this drops trailing blanks and tabs, so "copy " still equals
    // "copy" and a line of blanks counts as empty.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// Calls `each` with every line of `text`, line ends removed.
template <typename Each>
void for_each_line(std::string_view text, Each each)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find('\n', i), text.size());
        each(without_line_end(text.substr(i, end - i)));
        i = end + 1;
    }
}

void add_uri(uri_paths& out, std::string_view line)
{
    // Empty lines and comments are neither paths nor refused.
    if (line.empty() || line.front() == '#')
        return;
    if (std::optional<std::string> path = local_path_of_uri(line))
        out.paths.push_back(std::move(*path));
    else
        out.refused.emplace_back(line);
}

}  // namespace

std::string file_uri(std::string_view path)
{
    return file_uri(path, {});
}

std::string file_uri(std::string_view path, std::string_view also_kept)
{
    return "file://" + platform::percent_encode(path, also_kept);
}

std::optional<std::string> local_path_of_uri(std::string_view uri)
{
    if (!starts_with_folded(uri, "file:"))
        return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // The size test makes this a whole-name comparison; the prefix test alone would also
        // accept "localhost.example".
        const bool local = host.empty() || (host.size() == 9 && starts_with_folded(host, "localhost"));
        if (!local)
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    // Tested before decoding, so that only a literal '?' or '#' refuses the URI; "%23" is a '#'
    // within a file name and passes.
    if (rest.empty() || rest.front() != '/' || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    const std::optional<std::string> path = percent_decode(rest);
    if (!path)
        return std::nullopt;
    // Has to follow the decoding: "/a/%2E%2E/b" turns into "/a/../b" first and comes out as "/b".
    return normal_path(*path);
}

uri_paths parse_uri_list(std::string_view text)
{
    uri_paths out;
    for_each_line(text, [&](std::string_view line) { add_uri(out, line); });
    return out;
}

copied_files parse_copied_files(std::string_view text)
{
    copied_files out;
    bool first = true;
    for_each_line(text, [&](std::string_view line) {
        if (first) {
            // Cleared whatever the first line holds, so a later "cut" is treated as an ordinary
            // line and refused.
            first = false;
            if (line == "cut" || line == "copy") {
                out.cut = line == "cut";
                return;
            }
        }
        // Also reached by a first line that is neither word, so a list without the leading "copy"
        // or "cut" loses no file and `cut` stays false.
        add_uri(out.files, line);
    });
    return out;
}

}  // namespace str
