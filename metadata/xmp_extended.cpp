// metadata/xmp_extended.cpp: a JPEG's extended XMP kept in step with an edit.
#include "metadata/xmp_extended.h"

#include "foundation/digests.h"
#include "metadata/xmp_as_written.h"
#include "metadata/xmp_placement.h"
#include "metadata/xmp_write_support.h"

#include <algorithm>

namespace prop::xmp_io {

namespace {

constexpr char ns_xmp_note[] = "http://ns.adobe.com/xmp/note/";
// Both the stored packet and the edited one are serialised with these options, so split can
// compare them byte for byte. Different options on one side would make an untouched packet look
// changed.
constexpr std::uint32_t extended_options = XMP_SERIAL_OMITPACKETWRAPPER | XMP_SERIAL_USECOMPACTFORMAT;

using property_names = std::vector<std::pair<std::string, std::string>>;

// The top-level properties of the packet: schema and prefixed name.
property_names top_level_names(_Xmp* xmp)
{
    property_names names;
    const std::unique_ptr<_XmpIterator, xmp_deleter> it(exempi::xmp_iterator_new(xmp, nullptr, nullptr, XMP_ITER_PROPERTIES));
    const xmp_string schema(exempi::xmp_string_new());
    const xmp_string path(exempi::xmp_string_new());
    while (it && schema && path && exempi::xmp_iterator_next(it.get(), schema.get(), path.get(), nullptr, nullptr)) {
        const std::string name = exempi::xmp_string_cstr(path.get());
        // The iterator also steps into structures, arrays and qualifiers, whose paths hold "/",
        // "[" or "?". So "dc:subject" is kept and "dc:subject[1]" is passed over, as deleting the
        // parent takes its items along.
        if (!name.empty() && name.find_first_of("/[?") == std::string::npos)
            names.emplace_back(exempi::xmp_string_cstr(schema.get()), name);
    }
    return names;
}

// The text the main packet gives xmpNote:HasExtendedXMP; empty for none.
std::string named_guid(const std::string& main)
{
    const xmp_ptr xmp(exempi::xmp_new_empty());
    const xmp_string value(exempi::xmp_string_new());
    // A main packet that does not parse ends like one without the property: the empty text makes
    // read report no extended part, not a failure.
    if (!xmp || !value || main.empty() || !exempi::xmp_parse(xmp.get(), main.data(), main.size()))
        return {};
    if (!exempi::xmp_get_property(xmp.get(), ns_xmp_note, "HasExtendedXMP", value.get(), nullptr))
        return {};
    return exempi::xmp_string_cstr(value.get());
}

// The descriptions inside the rdf:RDF element of `text`; none without one.
std::optional<std::string> descriptions_of(const std::string& text)
{
    const auto open = text.find("<rdf:RDF");
    const auto start = open == std::string::npos ? open : text.find('>', open);
    const auto end = text.rfind("</rdf:RDF>");
    // Without the check of end against start, the length taken below could wrap around.
    if (start == std::string::npos || end == std::string::npos || end < start)
        return std::nullopt;
    // For "<rdf:RDF a><x/></rdf:RDF>" start is the ">" after "a", so the result is "<x/>".
    return text.substr(start + 1, end - start - 1);
}

std::string md5_of(const std::string& text)
{
    te::MD5 digest;
    digest.update(text.data(), text.size());
    digest.finalize();
    return digest.hex_digest();
}

}  // namespace

std::optional<extended_xmp> extended_xmp::read(std::span<const std::uint8_t> jpeg, const std::string& main)
{
    extended_xmp part;
    const std::string guid = named_guid(main);
    if (guid.empty())
        return part;
    const auto text = jpeg_extended_packet(jpeg, guid);
    if (!text)
        return std::nullopt;
    if (text->empty())
        return part;  // named but not there: nothing to keep in step
    const xmp_ptr xmp(exempi::xmp_new_empty());
    if (!xmp || !exempi::xmp_parse(xmp.get(), text->data(), text->size()))
        return std::nullopt;
    auto canonical = serialise(xmp.get(), extended_options);
    if (!canonical)
        return std::nullopt;
    // The members are filled only once every step has succeeded, so present() is true only for a
    // packet that was found and parsed.
    part.m_canonical = std::move(*canonical);
    part.m_guid = guid;
    part.m_text = *text;
    part.m_names = top_level_names(xmp.get());
    return part;
}

std::optional<std::string> extended_xmp::joined(const std::string& main) const
{
    const auto descriptions = descriptions_of(m_text);
    const auto end = main.rfind("</rdf:RDF>");
    if (!descriptions || end == std::string::npos)
        return std::nullopt;
    std::string text = main;
    // Placed just before the closing tag, the extended descriptions become siblings of the main
    // packet's own.
    text.insert(end, *descriptions);
    return text;
}

// Works by the names read earlier: with A in m_names and A, B in `xmp`, the extended packet keeps
// A and `xmp` keeps B. A property the edit adds under a new name therefore stays in the main
// packet. After a false result `xmp` may already have lost its extended properties.
bool extended_xmp::split(_Xmp* xmp)
{
    // A copy of its own: the toolkit's copy shares the packet it copies.
    const xmp_ptr extended(exempi::xmp_new_empty());
    if (!extended)
        return false;
    // Must be taken before the deletions below, which remove the extended properties from `xmp`.
    const auto whole = serialise(xmp, extended_options);
    if (!whole || !exempi::xmp_parse(extended.get(), whole->data(), whole->size()))
        return false;
    const auto is_extended = [this](const std::pair<std::string, std::string>& n) {
        return std::find(m_names.begin(), m_names.end(), n) != m_names.end();
    };
    for (const auto& [schema, name] : top_level_names(extended.get()))
        if (!is_extended({schema, name}))
            (void)exempi::xmp_delete_property(extended.get(), schema.c_str(), name.c_str());
    for (const auto& [schema, name] : m_names)
        (void)exempi::xmp_delete_property(xmp, schema.c_str(), name.c_str());
    m_changed = false;
    m_new_guid = m_guid;
    auto edited = serialise(extended.get(), extended_options);
    if (!edited)
        return false;
    put_back_as_written(*edited, /*keep_length=*/false);
    m_edited = std::move(*edited);
    // Compared with the serialised form, not with m_text, since the stored bytes may be laid out
    // differently while holding the same values.
    if (m_edited == m_canonical)
        return true;  // the extended packet keeps its bytes
    m_changed = true;
    // Nothing is left to store, so the main packet must stop naming an extended one. An empty
    // text() with changed() true marks this case; guid() still gives the old digest.
    if (top_level_names(extended.get()).empty()) {
        m_edited.clear();
        (void)exempi::xmp_delete_property(xmp, ns_xmp_note, "HasExtendedXMP");
        return true;
    }
    // Taken over the final text: any later change to m_edited would leave the main packet naming a
    // digest that no longer fits.
    m_new_guid = md5_of(m_edited);
    set_text(xmp, ns_xmp_note, "HasExtendedXMP", m_new_guid.c_str());
    return true;
}

}  // namespace prop::xmp_io
