// web/version_answer.cpp: the version service's addresses and answers.
#include "web/version_answer.h"

#include "foundation/json_reader.h"
#include "foundation/text_codecs.h"
#include "foundation/text_format.h"
#include "foundation/words.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace te {
namespace {

// Turns report fields into a request path, and the JSON answer into strings plus a position parsed
// from one of them. Version comparison and the os-release lookup both rest on read_version, which
// takes its numbers off the front of a view through take_number. Input that cannot be read ends in
// the caller's fallback, an empty string, nullopt, false or "0.0".
std::string hex(std::uint64_t number)
{
    // 64 bits need at most 16 hex digits. to_chars writes no terminator, so the string is built
    // from the end pointer.
    char digits[17];
    const auto end = std::to_chars(digits, digits + sizeof digits, number, 16).ptr;
    return std::string(digits, end);
}

// The decimal number at the start of `text`, moving `text` past it; nullopt
// when there is none or it does not fit.
std::optional<int> take_number(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);  // as "%d" skips blanks
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars accepts a minus sign, so negatives are turned away here; on failure `text` has
    // lost only its leading blanks.
    if (error != std::errc() || number < 0)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

std::string text_member(const util::json::value& root, const char* name)
{
    const util::json::value& member = root[name];
    // A member of another kind, such as a number, reads as empty instead of being converted.
    return member.kind == util::json::kind_string ? member.text : std::string();
}

}  // namespace

std::string version_request_path(const version_report_fields& fields)
{
    return "/ver?v=" + str::url_encode(fields.version) + "&f=" + (fields.first ? "1" : "0") +
           "&ft=" + hex(fields.features) + "&i=" + hex(fields.instantiations) + "&os=" + str::url_encode(fields.os);
}

latlon parse_latlon(std::string_view text, latlon fallback)
{
    const std::vector<std::string> words = str::split_words(str::text_range(text));
    if (words.size() != 2)
        return fallback;
    const latlon read{str::parse_double(str::text_range(words[0])), str::parse_double(str::text_range(words[1]))};
    // "1e999 0" reads as infinity: no place, like any other unreadable text.
    if (!std::isfinite(read.latitude) || !std::isfinite(read.longitude))
        return fallback;
    return read;
}

version_reply read_version_reply(std::string_view body, latlon fallback)
{
    const util::json::value root = util::json::parse(std::string(body));
    version_reply reply;
    reply.current_version = text_member(root, "current_version");
    reply.test_version = text_member(root, "test_version");
    reply.city = text_member(root, "city");
    reply.country = text_member(root, "country");
    reply.latlon_text = text_member(root, "latlon");
    reply.position = parse_latlon(reply.latlon_text, fallback);
    return reply;
}

std::optional<std::pair<int, int>> read_version(std::string_view text)
{
    const std::optional<int> major = take_number(text);
    if (!major)
        return std::nullopt;
    if (text.empty() || text.front() != '.')
        return std::pair{*major, 0};
    text.remove_prefix(1);
    // Checked before take_number, which would skip blanks: "12. 5" reads as 12.0, not 12.5, and so
    // does "12.".
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::pair{*major, 0};
    const std::optional<int> minor = take_number(text);
    if (!minor)
        return std::nullopt;
    return std::pair{*major, *minor};
}

bool is_newer_version(std::string_view candidate, std::string_view own)
{
    const auto theirs = read_version(candidate);
    const auto ours = read_version(own);
    // Pairs compare major first, then minor as a whole number, so 121.17 is newer than 121.9.
    return theirs && ours && *theirs > *ours;
}

std::string os_release_version(std::string_view os_release)
{
    while (!os_release.empty()) {
        const std::size_t end = os_release.find('\n');
        std::string_view line = os_release.substr(0, end);
        // The line is dropped before the key test, so `continue` makes progress; without a final
        // line end, the rest is the last line.
        os_release.remove_prefix(end == std::string_view::npos ? os_release.size() : end + 1);
        constexpr std::string_view key = "VERSION_ID=";
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        if (!line.empty() && (line.front() == '"' || line.front() == '\''))
            line.remove_prefix(1);
        // A closing quote needs no removal, since reading stops after the minor number: "24.04" in
        // quotes gives 24 and 4.
        const auto version = read_version(line);
        // The first VERSION_ID line decides, even when its value is unreadable.
        if (!version)
            return "0.0";
        return std::to_string(version->first) + "." + std::to_string(version->second);
    }
    return "0.0";
}

}  // namespace te
