// web/pdf_file.cpp: the PDF writer.
#include "web/pdf_file.h"

#include "metadata/photo_scanner.h"
#include "platform/staged_file.h"

#include <charconv>
#include <span>
#include <string_view>

namespace te {
namespace {

constexpr double margin = 36;  // points on each side of a page

// `value` with two decimals and a '.', whatever the locale.
std::string fixed2(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    return std::string(text, end);
}

// `value` as ten digits with leading zeros.
std::string ten_digits(std::size_t value)
{
    std::string digits = std::to_string(value);
    return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

const char* colour_space(int components)
{
    switch (components) {
    case 1: return "DeviceGray";
    case 4: return "DeviceCMYK";
    default: return "DeviceRGB";
    }
}

// Bytes written to a file are handed over in pieces of about this size.
constexpr std::size_t write_chunk = 256 * 1024;

}  // namespace

// Where the document's bytes go as they are made: kept whole in a string,
// or written to a file in chunks, a picture straight from its own bytes, so
// that a saved document is never held in memory beside its pictures. Counts
// every byte made (the positions of the cross-reference table). After a
// failed write the rest is dropped and the failure kept.
class pdf_file::output {
public:
    explicit output(platform::write_file_i* file) : m_file(file) {}

    output& operator+=(std::string_view text)
    {
        m_text += text;
        m_position += text.size();
        if (m_file && m_text.size() >= write_chunk)
            flush();
        return *this;
    }

    void append(const blob& bytes)
    {
        m_position += bytes.size();
        if (!m_file) {
            m_text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return;
        }
        flush();
        if (m_result)
            m_result = m_file->write(bytes.data(), bytes.size());
    }

    std::size_t position() const { return m_position; }

    // Writes out what is kept back; the first failure of the whole output.
    platform::io_result finish()
    {
        flush();
        return m_result;
    }

    std::string take_text() { return std::move(m_text); }

private:
    void flush()
    {
        if (m_result && !m_text.empty())
            m_result = m_file->write(m_text.data(), m_text.size());
        m_text.clear();
    }

    platform::write_file_i* m_file;
    std::string m_text;
    std::size_t m_position = 0;
    platform::io_result m_result;
};

namespace {

// Opens object `number` at the end of `out`, recording its position.
void open_object(pdf_file::output& out, std::vector<std::size_t>& positions, std::size_t number)
{
    positions[number] = out.position();
    out += std::to_string(number) + " 0 obj\r\n";
}

}  // namespace

void pdf_file::write_page(output& out, std::vector<std::size_t>& positions, std::size_t k) const
{
    const picture& page = m_pages[k];
    const std::size_t n = 2 + 5 * k;
    const std::string name = "I" + std::to_string(m_pages.size());

    out += "\r\n";
    open_object(out, positions, n);
    out += "<</Type/XObject/Subtype/Image/Filter/DCTDecode/BitsPerComponent 8/ColorSpace/";
    out += colour_space(page.components);
    if (page.components == 4 && page.inverted)
        out += "/Decode[1 0 1 0 1 0 1 0]";
    out += "/Width " + std::to_string(page.width) + "/Height " + std::to_string(page.height) + "/Length " +
           std::to_string(page.jpeg.size()) + ">>\r\nstream\r\n";
    out.append(page.jpeg);
    out += "\r\nendstream\r\nendobj\r\n";

    open_object(out, positions, n + 1);
    out += "<</Type/Page/Parent 1 0 R/MediaBox[0 0 " + fixed2(m_width) + " " + fixed2(m_height) + "]/Contents " +
           std::to_string(n + 2) + " 0 R/Resources " + std::to_string(n + 4) + " 0 R>>\r\nendobj\r\n";

    // Fit the picture into the page less the margins, centred.
    const double usable_width = m_width - 2 * margin;
    const double usable_height = m_height - 2 * margin;
    const double aspect = static_cast<double>(page.width) / page.height;
    double drawn_width = usable_width;
    double drawn_height = usable_width / aspect;
    if (aspect <= usable_width / usable_height) {
        drawn_height = usable_height;
        drawn_width = aspect * usable_height;
    }
    const std::string content = "q\r\n1 0 0 1 " + fixed2((m_width - drawn_width) * 0.5) + " " +
                                fixed2((m_height - drawn_height) * 0.5) + " cm\r\n" + fixed2(drawn_width) +
                                " 0 0 " + fixed2(drawn_height) + " 0 0 cm\r\n/" + name + " Do\r\nQ\r\n";

    open_object(out, positions, n + 2);
    out += "<</Length " + std::to_string(n + 3) + " 0 R>>stream\r\n" + content + "endstream\r\nendobj\r\n";
    open_object(out, positions, n + 3);
    out += std::to_string(content.size()) + "\r\nendobj\r\n";
    open_object(out, positions, n + 4);
    out += "<</ProcSet[/PDF/ImageC]/XObject<</" + name + " " + std::to_string(n) + " 0 R>>>>\r\nendobj\r\n";
}

void pdf_file::write_document(output& out) const
{
    const std::size_t catalog = 2 + 5 * m_pages.size();
    std::vector<std::size_t> positions(catalog + 1, 0);
    out += "%PDF-1.3\r\n%\xFFTessavorin\xFF\r\n";
    std::string kids;
    for (std::size_t k = 0; k < m_pages.size(); ++k) {
        write_page(out, positions, k);
        kids += (k ? " " : "") + std::to_string(2 + 5 * k + 1) + " 0 R";
    }
    open_object(out, positions, catalog);
    out += "<</Type/Catalog/Pages 1 0 R>>\r\nendobj\r\n";
    open_object(out, positions, 1);
    out += "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + ">>\r\nendobj\r\n";

    const std::size_t table = out.position();
    out += "xref\r\n0 " + std::to_string(catalog + 1) + "\r\n";
    out += ten_digits(0) + " 65535 f\r\n";
    for (std::size_t number = 1; number <= catalog; ++number)
        out += ten_digits(positions[number]) + " 00000 n\r\n";
    out += "trailer\r\n<</Root " + std::to_string(catalog) + " 0 R /Size " + std::to_string(catalog + 1) +
           ">>\r\nstartxref\r\n" + std::to_string(table) + "\r\n%%EOF\r\n";
}

std::string pdf_file::document() const
{
    output out(nullptr);
    write_document(out);
    return out.take_text();
}

platform::io_result pdf_file::save(const std::string& path, platform::write_fs_i& fs) const
{
    platform::staged_file staged(fs, path);
    if (const platform::io_result r = staged.open(); !r)
        return r;
    output out(&staged.file());
    write_document(out);
    if (const platform::io_result r = out.finish(); !r)
        return r;  // the staged file is removed, the old document kept
    return staged.commit();
}

std::optional<pdf_file::picture> pdf_picture_of_jpeg(blob jpeg)
{
    const prop::photo_scanner header(std::span<const std::uint8_t>(jpeg.data(), jpeg.size()));
    if (header.type != pix::format_jpeg || header.width == 0 || header.height == 0 ||
        (header.components != 1 && header.components != 3 && header.components != 4))
        return std::nullopt;
    pdf_file::picture out;
    out.width = static_cast<int>(header.width);
    out.height = static_cast<int>(header.height);
    out.components = header.components;
    out.inverted = header.adobe;
    out.jpeg = std::move(jpeg);
    return out;
}

}  // namespace te
