// web/pdf_file.h: a PDF 1.3 document in which every page shows one JPEG
// picture, scaled to fit the page less a 36-point margin on each side and
// centred. The document is built in a growing string (no size or page
// limit): numbered objects, a cross-reference table with the byte position
// of every object, and a trailer; no compression and no fonts. Numbers are
// written with '.' whatever the locale. Page k (from 0) uses objects
// n = 2 + 5k to n + 4 (picture, page, content, its length, resources);
// object 1 is the page tree and the catalog follows the last page. One
// thread at a time.
#pragma once

#include "foundation/blob.h"
#include "platform/write_fs.h"

#include <optional>
#include <string>
#include <vector>

namespace te {

class pdf_file {
public:
    // One page's picture: JPEG bytes with the size and colour layout the
    // JPEG declares.
    struct picture {
        blob jpeg;
        int width = 0;       // pixels
        int height = 0;      // pixels
        int components = 3;  // 1 grey, 3 colour, 4 CMYK
        bool inverted = false;  // CMYK stored inverted (the Adobe marker)
    };

    // An empty document of pages `page_width` by `page_height` points.
    pdf_file(double page_width, double page_height) : m_width(page_width), m_height(page_height) {}

    // Appends a page showing `page`.
    void add_page(picture page) { m_pages.push_back(std::move(page)); }
    std::size_t page_count() const { return m_pages.size(); }

    // The whole document.
    std::string document() const;
    // Writes the document as the whole content of `path` through a staged
    // file (old or new, never torn), piece by piece: the pictures are not
    // copied again; the error of the first failing step.
    [[nodiscard]] platform::io_result save(const std::string& path,
                                           platform::write_fs_i& fs = platform::system_write_fs()) const;

    class output;

private:
    void write_document(output& out) const;
    void write_page(output& out, std::vector<std::size_t>& positions, std::size_t k) const;

    double m_width;
    double m_height;
    std::vector<picture> m_pages;
};

// `jpeg` as a page picture: its size, component count and Adobe marker
// read from its header; none when the bytes are no JPEG with a size and 1,
// 3 or 4 components.
[[nodiscard]] std::optional<pdf_file::picture> pdf_picture_of_jpeg(blob jpeg);

}  // namespace te
