// metadata/xmp_as_written.cpp: a packet parsed for an edit as it was
// written, and its edited text given its own names and languages again.
#include "metadata/xmp_as_written.h"

#include "metadata/xmp_write_support.h"

#include <cstring>
#include <vector>

namespace prop::xmp_io {

namespace {

// What a kept alias's name starts with in the parsed packet.
constexpr std::string_view kept_prefix = "tessavorinKept";

// The properties the toolkit takes for aliases, by namespace.
struct alias_names {
    const char* schema;
    std::vector<const char*> names;
};

const std::vector<alias_names>& aliases()
{
    static const std::vector<alias_names> table = {
        {ns_xap, {"Author", "Authors", "Description", "Format", "Keywords", "Locale", "Title"}},
        {"http://ns.adobe.com/xap/1.0/rights/", {"Copyright"}},
        {"http://ns.adobe.com/pdf/1.3/", {"Author", "BaseURL", "CreationDate", "Creator", "ModDate", "Subject", "Title"}},
        {ns_photoshop, {"Author", "Caption", "Copyright", "Keywords", "Marked", "Title", "WebStatement"}},
        {ns_tiff, {"Artist", "Copyright", "DateTime", "ImageDescription", "Software"}},
        {ns_exif, {"DateTimeDigitized"}},
        {"http://ns.adobe.com/png/1.0/",
         {"Author", "Copyright", "CreationTime", "Description", "ModificationTime", "Software", "Title"}},
    };
    return table;
}

const alias_names* aliases_of(std::string_view schema)
{
    for (const alias_names& a : aliases())
        if (schema == a.schema)
            return &a;
    return nullptr;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A prefix the text declares (xmlns:prefix="uri") and the aliases of its
// namespace.
struct declared_prefix {
    std::string prefix;
    const alias_names* names;
};

std::vector<declared_prefix> alias_prefixes(std::string_view text)
{
    std::vector<declared_prefix> found;
    constexpr std::string_view xmlns = "xmlns:";
    for (auto at = text.find(xmlns); at != std::string_view::npos; at = text.find(xmlns, at + 1)) {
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
        if (const alias_names* names = aliases_of(text.substr(i + 1, close - i - 1)); names && !prefix.empty())
            found.push_back({std::string(prefix), names});
    }
    return found;
}

// True when `text` names the property `qualified` at `at`: as an element
// (after '<' or "</") or an attribute (after white space), followed by
// white space, '>', '/' or '='.
bool names_property_at(std::string_view text, std::size_t at, std::string_view qualified)
{
    if (at == 0 || text.compare(at, qualified.size(), qualified) != 0)
        return false;
    const char before = text[at - 1];
    const std::size_t end = at + qualified.size();
    const char after = end < text.size() ? text[end] : '\0';
    return (before == '<' || before == '/' || is_space(before))
           && (is_space(after) || after == '>' || after == '/' || after == '=');
}

// `text` with every alias of a declared prefix renamed to its kept name.
std::string with_kept_aliases(std::string_view text)
{
    std::string out(text);
    for (const declared_prefix& p : alias_prefixes(text)) {
        for (const char* name : p.names->names) {
            const std::string qualified = p.prefix + ":" + name;
            for (auto at = out.find(qualified); at != std::string::npos; at = out.find(qualified, at + 1))
                if (names_property_at(out, at, qualified))
                    out.insert(at + p.prefix.size() + 1, kept_prefix);
        }
    }
    return out;
}

std::string default_language(char quote, const char* language)
{
    return std::string("xml:lang=") + quote + language + quote;
}

}  // namespace

bool parse_as_written(_Xmp* xmp, std::string_view packet)
{
    std::string text = with_kept_aliases(packet);
    for (const char quote : {'"', '\''})
        replace_all(text, default_language(quote, "x-default"), default_language(quote, stand_in_default_language));
    return parse_packet(xmp, text);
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
    replace_all(text, ":" + std::string(kept_prefix), ":");
    for (const char quote : {'"', '\''})
        replace_all(text, default_language(quote, stand_in_default_language), default_language(quote, "x-default"));
    const auto end = text.rfind("<?xpacket end");
    if (keep_length && text.size() < length && end != std::string::npos)
        text.insert(end, length - text.size(), ' ');
}

}  // namespace prop::xmp_io
