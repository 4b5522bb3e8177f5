// media/codecs.h: the picture codecs of one job. A job (an indexing pass, a
// query's walk of one folder) makes one on its own stack for its files; it is
// never shared between threads. For now it reads metadata; decoding comes
// with the picture paths.
#pragma once

#include "metadata/image.h"

namespace prop {
class set;
}
namespace te {
class file_path;
}

class codecs {
public:
    // Reads the file's properties and embedded picture without decoding
    // pixels. Video and audio files (kinds by the file-type table) go to
    // media_scanner::parse, whose result this returns. Other files are read
    // as photos (recognised by their first bytes): the header scanner runs
    // first and gives Dimensions, Megapixels (width x height / 2^20) and
    // Format ("JPEG", "BMP", "PNG", "TIFF", "GIF", else "Unknown"); then the
    // EXIF, IPTC and XMP blocks are read in this order, so a later source
    // replaces an earlier value of the same key; the EXIF thumbnail (or JFXX
    // thumbnail) becomes `picture`. Files are read with bounded positioned
    // reads. False when the file cannot be read or is of no kind this reads;
    // `picture` and `set` keep what was found before a failure.
    bool scan_metadata(const te::file_path& path, pix::image& picture, prop::set& set);
};
