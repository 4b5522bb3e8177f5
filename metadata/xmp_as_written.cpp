// metadata/xmp_as_written.cpp: a packet parsed for an edit as it was
// written, and its edited text given its own names and languages again.
#include "metadata/xmp_as_written.h"

#include "metadata/xmp_write_support.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace prop::xmp_io {

namespace {

// What a kept alias's name starts with in the parsed packet.
constexpr std::string_view kept_prefix = "tessavorinKept";

// The properties the toolkit's parse moves or rewrites, by namespace: its
// aliases, xmpDM:copyright (moved into dc:rights) and exif:GPSTimeStamp
// (given the day of another date when it has a time alone).
struct alias_names {
    const char* schema;
    std::vector<const char*> names;
};

// Every namespace that has such properties, with their names.
const std::vector<alias_names>& aliases()
{
    static const std::vector<alias_names> table = {
        {ns_xap, {"Author", "Authors", "Description", "Format", "Keywords", "Locale", "Title"}},
        {"http://ns.adobe.com/xap/1.0/rights/", {"Copyright"}},
        {"http://ns.adobe.com/pdf/1.3/", {"Author", "BaseURL", "CreationDate", "Creator", "ModDate", "Subject", "Title"}},
        {ns_photoshop, {"Author", "Caption", "Copyright", "Keywords", "Marked", "Title", "WebStatement"}},
        {ns_tiff, {"Artist", "Copyright", "DateTime", "ImageDescription", "Software"}},
        {ns_exif, {"DateTimeDigitized", "GPSTimeStamp"}},
        {ns_dynamic_media, {"copyright"}},
        {"http://ns.adobe.com/png/1.0/",
         {"Author", "Copyright", "CreationTime", "Description", "ModificationTime", "Software", "Title"}},
    };
    return table;
}

// The entry of aliases() for the namespace `schema`; null for none.
const alias_names* aliases_of(std::string_view schema)
{
    for (const alias_names& a : aliases())
        if (schema == a.schema)
            return &a;
    return nullptr;
}

// True for XML's white space.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `text` with every `from` replaced by `to`, in one pass.
std::string replaced_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from, done)) {
        out.append(text.substr(done, at - done));
        out.append(to);
        done = at + from.size();
    }
    out.append(text.substr(done));
    return out;
}

// The qualified names ("pdf:Author") of the aliases of every prefix the
// text declares for an alias namespace (xmlns:prefix="uri"); a packet
// that declares more than a few dozen such prefixes keeps the others as
// the toolkit makes them.
std::unordered_set<std::string> declared_aliases(std::string_view text)
{
    constexpr std::size_t max_prefixes = 64;
    std::unordered_set<std::string> found;
    std::size_t prefixes = 0;
    constexpr std::string_view xmlns = "xmlns:";
    for (auto at = text.find(xmlns); at != std::string_view::npos && prefixes < max_prefixes;
         at = text.find(xmlns, at + 1)) {
        const auto name_begin = at + xmlns.size();
        auto i = name_begin;
        while (i < text.size() && !is_space(text[i]) && text[i] != '=')
            ++i;
        const std::string_view prefix = text.substr(name_begin, i - name_begin);
        while (i < text.size() && (is_space(text[i]) || text[i] == '='))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            continue;
        const auto close = text.find(text[i], i + 1);
        if (close == std::string_view::npos)
            break;
        const alias_names* names = aliases_of(text.substr(i + 1, close - i - 1));
        if (!names || prefix.empty())
            continue;
        ++prefixes;
        for (const char* name : names->names)
            found.insert(std::string(prefix) + ":" + name);
    }
    return found;
}

// Ends the name of an element or attribute.
bool ends_name(char c)
{
    return is_space(c) || c == '>' || c == '/' || c == '=' || c == '<';
}

// `text` with every alias of a declared prefix renamed to its kept name:
// names after '<', "</" or white space (elements and attributes), in one
// pass.
std::string with_kept_aliases(std::string_view text)
{
    const std::unordered_set<std::string> names = declared_aliases(text);
    if (names.empty())
        return std::string(text);
    constexpr std::size_t longest = 64;  // no alias's qualified name is longer
    std::string out;
    out.reserve(text.size() + 256);
    std::size_t i = 0;
    while (i < text.size()) {
        // Up to and with the next character a name may follow.
        const auto mark = text.find_first_of("</ \t\r\n", i);
        const std::size_t next = mark == std::string_view::npos ? text.size() : mark + 1;
        out.append(text.substr(i, next - i));
        i = next;
        std::size_t end = i;
        while (end < text.size() && end - i <= longest && !ends_name(text[end]))
            ++end;
        if (end >= text.size() || !ends_name(text[end]))
            continue;
        const std::string_view name = text.substr(i, end - i);
        const auto colon = name.find(':');
        if (colon == std::string_view::npos || !names.contains(std::string(name)))
            continue;
        out.append(name.substr(0, colon + 1));
        out.append(kept_prefix);
        out.append(name.substr(colon + 1));
        i = end;
    }
    return out;
}

// What stands before a packet's "uuid:" subject kept as it is: the toolkit
// moves such a subject into xmpMM:InstanceID, leaving rdf:about empty.
constexpr char kept_uuid[] = "tessavorin-kept-";

// The start of a "uuid:" subject in `quote`s, `kept` before it:
// rdf:about="uuid: (with "" as it was written).
std::string about_uuid(char quote, const char* kept)
{
    return std::string("rdf:about=") + quote + kept + "uuid:";
}

// The attribute xml:lang="`language`" in `quote`s.
std::string default_language(char quote, const char* language)
{
    return std::string("xml:lang=") + quote + language + quote;
}

}  // namespace

std::string as_written_text(std::string_view packet)
{
    std::string text = with_kept_aliases(packet);
    for (const char quote : {'"', '\''})
        text = replaced_all(text, about_uuid(quote, ""), about_uuid(quote, kept_uuid));
    for (const char quote : {'"', '\''})
        text = replaced_all(text, default_language(quote, "x-default"), default_language(quote, stand_in_default_language));
    return text;
}

bool parse_as_written(_Xmp* xmp, std::string_view packet)
{
    return parse_packet(xmp, as_written_text(packet));
}

std::string kept_name(const char* schema, const char* name)
{
    if (const alias_names* names = aliases_of(schema))
        for (const char* alias : names->names)
            if (std::strcmp(alias, name) == 0)
                return std::string(kept_prefix) + name;
    return name;
}

void put_back_as_written(std::string& text, bool keep_length)
{
    const std::size_t length = text.size();
    text = replaced_all(text, ":" + std::string(kept_prefix), ":");
    for (const char quote : {'"', '\''})
        text = replaced_all(text, about_uuid(quote, kept_uuid), about_uuid(quote, ""));
    for (const char quote : {'"', '\''})
        text = replaced_all(text, default_language(quote, stand_in_default_language), default_language(quote, "x-default"));
    const auto end = text.rfind("<?xpacket end");
    if (keep_length && text.size() < length && end != std::string::npos)
        text.insert(end, length - text.size(), ' ');
}

}  // namespace prop::xmp_io
