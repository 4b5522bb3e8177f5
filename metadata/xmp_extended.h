// metadata/xmp_extended.h: a JPEG's extended XMP (the part of a packet too
// large for one segment, which the main packet names by its MD5 digest)
// kept in step with an edit: the edit works on the main packet and the
// extended one together, as readers see them; the extended properties then
// go back to the extended packet, which keeps its bytes when the edit left
// it alone and gets a new digest when not. Any thread once the toolkit is
// initialised; one object per write.
#pragma once

#include <exempi/xmp.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace prop::xmp_io {

class extended_xmp {
public:
    // The extended packet that the JPEG `jpeg` with the main packet `main`
    // holds (none when the main packet names none). None when the main
    // packet names one whose chunks are broken or that does not parse.
    [[nodiscard]] static std::optional<extended_xmp> read(std::span<const std::uint8_t> jpeg, const std::string& main);

    // True when the JPEG has extended XMP.
    bool present() const { return !m_guid.empty(); }

    // The main packet `main` with the extended packet's descriptions in it,
    // one packet to edit; none when either is no RDF this can join.
    [[nodiscard]] std::optional<std::string> joined(const std::string& main) const;

    // Splits the edited joined packet `xmp` again: the extended properties
    // (still there) are deleted from it and make the new extended packet;
    // its digest is named in `xmp`. False when the toolkit fails.
    [[nodiscard]] bool split(_Xmp* xmp);

    // After split: the extended packet changed (or was emptied), and its
    // new text and digest.
    bool changed() const { return m_changed; }
    const std::string& text() const { return m_edited; }
    const std::string& guid() const { return m_new_guid; }

private:
    std::string m_guid;
    std::string m_text;       // as stored
    std::string m_canonical;  // as the toolkit serialises it, to see a change
    std::vector<std::pair<std::string, std::string>> m_names;  // its top-level properties
    bool m_changed = false;
    std::string m_edited;
    std::string m_new_guid;
};

}  // namespace prop::xmp_io
