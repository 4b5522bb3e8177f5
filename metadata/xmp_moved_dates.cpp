// metadata/xmp_moved_dates.cpp: dates the XMP toolkit's parse moves, put
// back as written.
#include "metadata/xmp_moved_dates.h"

#include "metadata/xmp_write_support.h"

namespace prop::xmp_io {

namespace {

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every step and the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The prefix the toolkit gives `schema`, without its colon; "" for none.
std::string prefix_of(const char* schema)
{
    const xmp_string prefix(exempi::xmp_string_new());
    if (!prefix || !exempi::xmp_namespace_prefix(schema, prefix.get()))
        return {};
    // The colon is cut because put_back_names needs the bare prefix for `xmlns:` declarations as
    // well as for element names.
    std::string text = exempi::xmp_string_cstr(prefix.get());
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    return text;
}

// None stands for absent, not simple or a null `xmp`; a property that is present but empty gives
// "". restore relies on the difference.
std::optional<std::string> property_text(_Xmp* xmp, const char* schema, const char* name)
{
    const xmp_string value(exempi::xmp_string_new());
    std::uint32_t options = 0;
    if (!xmp || !value || !exempi::xmp_get_property(xmp, schema, name, value.get(), &options) || !XMP_IS_PROP_SIMPLE(options))
        return std::nullopt;
    return std::string(exempi::xmp_string_cstr(value.get()));
}

}  // namespace

moved_dates::moved_dates(std::string_view packet, _Xmp* parsed)
{
    std::string text(packet);
    for (const moved_date& d : dates)
        replace_all(text, d.schema, d.stand_in);
    const xmp_ptr scratch(exempi::xmp_new_empty());
    const bool read = scratch && exempi::xmp_parse(scratch.get(), text.data(), text.size());
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        // When the copy does not parse, m_written stays empty and both restore and put_back_names
        // skip every date.
        if (read) {
            m_written[i] = property_text(scratch.get(), dates[i].stand_in, dates[i].name);
            m_target_written[i] = property_text(scratch.get(), ns_xap, dates[i].moved_to);
        }
        m_target_parsed[i] = property_text(parsed, ns_xap, dates[i].moved_to);
    }
}

void moved_dates::restore(_Xmp* xmp) const
{
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        if (!m_written[i])
            continue;
        const moved_date& d = dates[i];
        // Equal, or absent in both, means the edit left the target alone. Example: only
        // tiff:DateTime 2020 was written, so the parse made ModifyDate 2020; still 2020 here, it
        // is deleted, but an edited 2021 stays.
        if (property_text(xmp, ns_xap, d.moved_to) == m_target_parsed[i]) {
            if (m_target_written[i])
                set_text(xmp, ns_xap, d.moved_to, m_target_written[i]->c_str());
            else
                (void)exempi::xmp_delete_property(xmp, ns_xap, d.moved_to);
        }
        set_text(xmp, d.stand_in, d.name, m_written[i]->c_str());
    }
}

void moved_dates::put_back_names(std::string& text, bool keep_length) const
{
    const std::size_t length = text.size();
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        if (!m_written[i])
            continue;
        const moved_date& d = dates[i];
        const std::string stand_in = prefix_of(d.stand_in);
        const std::string real = prefix_of(d.schema);
        if (stand_in.empty() || real.empty())
            continue;
        // Matching from bracket to bracket leaves longer names such as DateTimeOriginal alone.
        replace_all(text, "<" + stand_in + ":" + d.name + ">", "<" + real + ":" + d.name + ">");
        replace_all(text, "</" + stand_in + ":" + d.name + ">", "</" + real + ":" + d.name + ">");
        const std::string declared = "xmlns:" + real + "=\"" + d.schema + "\"";
        const std::string stand_in_declared = "xmlns:" + stand_in + "=\"" + d.stand_in + "\"";
        replace_all(text, stand_in_declared, text.find(declared) == std::string::npos ? declared : std::string());
    }
    const auto end = text.rfind("<?xpacket end");
    // Text that shrank from 4096 to 4000 bytes gets 96 spaces here.
    if (keep_length && text.size() < length && end != std::string::npos)
        text.insert(end, length - text.size(), ' ');
}

bool moved_dates::register_stand_ins()
{
    const xmp_string prefix(exempi::xmp_string_new());
    bool registered = prefix != nullptr;
    for (const moved_date& d : dates)
        registered = registered && exempi::xmp_register_namespace(d.stand_in, d.stand_in_prefix, prefix.get());
    return registered;
}

}  // namespace prop::xmp_io
