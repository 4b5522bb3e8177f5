// metadata/xmp_write_support.cpp: what the files of the XMP writer share.
#include "metadata/xmp_write_support.h"

#include "foundation/file_path.h"
#include "metadata/file_source.h"
#include "metadata/xmp_as_written.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace prop::xmp_io {

std::string toolkit_error(const char* what)
{
    return std::string(what) + " (Exempi error " + std::to_string(exempi::xmp_get_error()) + ")";
}

bool has_property(_Xmp* xmp, const char* schema, const char* name)
{
    return exempi::xmp_has_property(xmp, schema, name);
}

namespace {

// `text` with an x:xmpmeta element around its bare rdf:RDF element; `text`
// itself when it has an x:xmpmeta (or older x:xapmeta) element or no RDF.
std::string with_meta_element(std::string_view text)
{
    if (text.find("adobe:ns:meta/") != std::string_view::npos)
        return std::string(text);
    const auto begin = text.find("<rdf:RDF");
    const auto end = text.rfind("</rdf:RDF>");
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return std::string(text);
    const auto after = end + std::string_view("</rdf:RDF>").size();
    std::string wrapped(text.substr(0, begin));
    wrapped += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">";
    wrapped += text.substr(begin, after - begin);
    wrapped += "</x:xmpmeta>";
    wrapped += text.substr(after);
    return wrapped;
}

constexpr std::string_view rdf_namespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

bool is_xml_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The namespace declarations of `text` (xmlns:prefix="uri", and xmlns="uri"
// under the empty prefix), wherever they stand.
std::vector<std::pair<std::string_view, std::string_view>> declarations(std::string_view text)
{
    std::vector<std::pair<std::string_view, std::string_view>> found;
    constexpr std::string_view xmlns = "xmlns";
    // One pass: the search goes on after each declaration's value.
    for (auto at = text.find(xmlns); at != std::string_view::npos; at = text.find(xmlns, at + 1)) {
        if (at == 0 || !is_xml_space(text[at - 1]))
            continue;
        std::size_t i = at + xmlns.size();
        std::string_view prefix;
        if (i < text.size() && text[i] == ':') {
            const std::size_t begin = ++i;
            while (i < text.size() && !is_xml_space(text[i]) && text[i] != '=')
                ++i;
            prefix = text.substr(begin, i - begin);
        }
        while (i < text.size() && is_xml_space(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && is_xml_space(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            continue;
        const auto close = text.find(text[i], i + 1);
        if (close == std::string_view::npos)
            break;
        found.emplace_back(prefix, text.substr(i + 1, close - i - 1));
        at = close;
    }
    return found;
}

}  // namespace

bool is_xmp_rdf(std::string_view text)
{
    const auto declared = declarations(text);
    const auto binds_rdf = [&](std::string_view prefix) {
        return std::any_of(declared.begin(), declared.end(),
                           [&](const auto& d) { return d.first == prefix && d.second == rdf_namespace; });
    };
    // The first element named RDF (the one that holds the packet's nodes)
    // is RDF's own.
    for (auto at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && !is_xml_space(text[end]) && text[end] != '>' && text[end] != '/' && text[end] != '<')
            ++end;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        const auto colon = name.rfind(':');
        const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        if (local != "RDF")
            continue;
        if (!binds_rdf(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon)))
            return false;
        break;
    }
    // No node shared through rdf:nodeID: every attribute named nodeID whose
    // prefix is one of RDF's (one pass over the text).
    std::unordered_set<std::string_view> rdf_prefixes;
    for (const auto& [prefix, uri] : declared)
        if (uri == rdf_namespace && !prefix.empty())
            rdf_prefixes.insert(prefix);
    constexpr std::string_view node_id = ":nodeID";
    constexpr std::size_t longest_prefix = 256;
    for (auto at = text.find(node_id); at != std::string_view::npos && !rdf_prefixes.empty();
         at = text.find(node_id, at + 1)) {
        std::size_t begin = at;
        while (begin > 0 && at - begin <= longest_prefix && !is_xml_space(text[begin - 1]))
            --begin;
        std::size_t i = at + node_id.size();
        while (i < text.size() && is_xml_space(text[i]))
            ++i;
        if (begin > 0 && is_xml_space(text[begin - 1]) && i < text.size() && text[i] == '='
            && rdf_prefixes.contains(text.substr(begin, at - begin)))
            return false;
    }
    return true;
}

bool parse_packet(_Xmp* xmp, std::string_view text)
{
    if (!is_xmp_rdf(text))
        return false;
    const std::string wrapped = with_meta_element(text);
    return exempi::xmp_parse(xmp, wrapped.data(), wrapped.size());
}

void set_text(_Xmp* xmp, const char* schema, const char* name, const char* text)
{
    (void)exempi::xmp_set_property(xmp, schema, name, text, 0);
}

// The default item of a language alternative is set where it is (also
// under the language that stands in for "x-default" in a packet parsed as
// written): the toolkit's own setter gives the other languages its text too.
void set_localised(_Xmp* xmp, const char* name, const char* text)
{
    const xmp_string language(exempi::xmp_string_new());
    for (int i = 1; language; ++i) {
        const std::string item = std::string(name) + "[" + std::to_string(i) + "]";
        if (!exempi::xmp_has_property(xmp, ns_dc, item.c_str()))
            break;
        if (!exempi::xmp_get_property(xmp, ns_dc, (item + "/?xml:lang").c_str(), language.get(), nullptr))
            continue;
        const std::string_view lang = exempi::xmp_string_cstr(language.get());
        if (lang == "x-default" || lang == stand_in_default_language) {
            (void)exempi::xmp_set_property(xmp, ns_dc, item.c_str(), text, 0);
            return;
        }
    }
    (void)exempi::xmp_set_localized_text(xmp, ns_dc, name, "", "x-default", text, 0);
}

platform::result<std::string> serialise(_Xmp* xmp, std::uint32_t options, std::uint32_t padding)
{
    const xmp_string text(exempi::xmp_string_new());
    if (!exempi::xmp_serialize(xmp, text.get(), options, padding))
        return platform::result<std::string>::failure(EINVAL, "Exempi error " + std::to_string(exempi::xmp_get_error()));
    return std::string(exempi::xmp_string_cstr(text.get()), exempi::xmp_string_len(text.get()));
}

// The extension of the file's name with its dot, lower case; empty without one.
std::string lower_extension(const te::file_path& path)
{
    const std::string name = std::string(path.name().c_str());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool is_jpeg(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe";
}

// A classic TIFF by its name: TIFF pictures and DNG raw files.
bool is_tiff(const te::file_path& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".tif" || ext == ".tiff" || ext == ".dng";
}

platform::result<std::vector<std::uint8_t>> read_whole(const std::string& path)
{
    const te::file_source source(path);
    if (!source.is_open())
        return platform::result<std::vector<std::uint8_t>>::failure(EIO, "the file cannot be opened");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
    if (!source.read(0, bytes))
        return platform::result<std::vector<std::uint8_t>>::failure(EIO, "the file cannot be read");
    return bytes;
}

// A write's failure with errno value `error` and the text `why`.
written refused(int error, std::string why)
{
    return written::failure(error, std::move(why));
}

// The failure of the call `what` that gave `r`, its system text the cause.
written failure_of(const char* what, platform::io_result r)
{
    return written::failure(r.error, std::string(what) + ": " + r.text());
}

}  // namespace prop::xmp_io
