// Fuzz target: the text a packet to edit is parsed from (its alias
// properties renamed, its default language stood in for) and the edited
// text given its names back. One pass each, whatever the declarations; a
// packet that does not already hold the stand-in names comes back byte for
// byte. Then the check for RDF that is not XMP (its namespace declarations,
// its RDF element, shared nodes), in one pass each.
#include "metadata/xmp_as_written.h"
#include "metadata/xmp_write_support.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view packet(reinterpret_cast<const char*>(data), size);
    std::string text = prop::xmp_io::as_written_text(packet);
    prop::xmp_io::put_back_as_written(text, /*keep_length=*/false);
    const bool holds_stand_ins = packet.find(":tessavorinKept") != std::string_view::npos
                                 || packet.find(prop::xmp_io::stand_in_default_language) != std::string_view::npos
                                 || packet.find("tessavorin-kept-uuid:") != std::string_view::npos;
    if (!holds_stand_ins && text != packet)
        std::abort();
    (void)prop::xmp_io::is_xmp_rdf(packet);
    return 0;
}
