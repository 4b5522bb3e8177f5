// metadata/exif_tags.h: the numbers of the TIFF and EXIF tags and TIFF value
// types that the readers and patches use, in one table. Constant data.
#pragma once

#include <cstdint>

namespace te {

// Directory entries of IFD0, IFD1 and the Exif, Interoperability and TIFF
// directories; then those of the GPS directory and of a Canon maker note.
struct exif_tag {
    enum : std::uint16_t {
        image_width = 256,
        image_length = 257,
        image_description = 270,
        make = 271,
        model = 272,
        orientation = 274,
        date_time = 306,
        artist = 315,
        thumbnail_offset = 513,  // JPEGInterchangeFormat
        thumbnail_length = 514,  // JPEGInterchangeFormatLength
        xmp = 700,
        rating = 0x4746,
        rating_percent = 0x4749,
        copyright = 33432,
        iptc = 33723,                 // IPTC-NAA: a TIFF's IPTC block
        photoshop_resources = 34377,  // a TIFF's Photoshop image resources
        exposure_time = 33434,
        f_number = 33437,
        exif_ifd = 34665,
        gps_ifd = 34853,
        iso_speed = 34855,
        date_time_original = 36867,
        date_time_digitized = 36868,
        offset_time = 36880,
        offset_time_original = 36881,
        offset_time_digitized = 36882,
        aperture_value = 37378,
        focal_length = 37386,
        maker_note = 37500,
        user_comment = 37510,
        xp_comment = 0x9C9C,
        first_xp = 0x9C9B,  // XPTitle .. XPSubject: UTF-16LE texts
        xp_title = 0x9C9B,
        xp_author = 0x9C9D,
        xp_keywords = 0x9C9E,
        last_xp = 0x9C9F,
        pixel_x = 40962,
        pixel_y = 40963,
        interop_ifd = 40965,
        focal_length_35mm = 41989,
        image_unique_id = 42016,
        lens_model = 42036,
    };
    enum gps : std::uint16_t { latitude_ref = 1, latitude = 2, longitude_ref = 3, longitude = 4 };
    enum canon : std::uint16_t { camera_settings = 1, canon_lens_model = 149 };
};

// TIFF value types (the sizes are tiff_type_size of tiff_header.h).
struct tiff_type {
    enum : std::uint16_t { byte = 1, ascii = 2, short_int = 3, long_int = 4, undefined = 7 };
    };
    
    }  // namespace te
    