// metadata/xmp_placement.h: the XMP packet of a JPEG, a PNG or a classic
// TIFF (DNG too) found in the file's bytes, and the file's bytes with another
// packet in its place, everything else kept byte for byte (but a JPEG's
// multi-picture index, whose numbers follow the bytes that move). The XMP
// toolkit's file handlers reconcile the packet with EXIF and IPTC on every
// write (they blank date seconds, round GPS, drop entries, add IPTC), which
// a metadata edit must not do; these place the packet themselves. Every
// length and offset read from the file is checked before use. Pure
// functions, any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prop::xmp_io {

struct legacy_edit;

// The JPEG's XMP packet (empty when it has none); of a packet split over
// several segments (extended XMP) the main part, which names the rest.
// None when the bytes are no JPEG whose segments walk cleanly up to the
// first scan, or hold two packets, or extended XMP without a main packet.
[[nodiscard]] std::optional<std::string> jpeg_packet(std::span<const std::uint8_t> jpeg);

// The JPEG with `packet` in its XMP segment, extended XMP segments kept as
// they are; a JPEG without one gets a new segment after its leading JFIF
// and EXIF segments. None when jpeg_packet
// gives none or the packet does not fit in one segment (65,504 bytes).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpeg_with_packet(std::span<const std::uint8_t> jpeg,
                                                          std::string_view packet);

// The JPEG's extended XMP of the digest `guid` (32 hex digits, as its main
// packet's xmpNote:HasExtendedXMP names it): the chunks of its segments put
// together; empty when it has none. None when jpeg_packet gives none, or
// the chunks disagree on the whole length, pass it or leave a gap.
[[nodiscard]] std::optional<std::string> jpeg_extended_packet(std::span<const std::uint8_t> jpeg, std::string_view guid);

// The JPEG with its extended XMP segments (of any digest) replaced by
// `extended` in chunks of one segment each under `guid`, right after the
// main packet's segment; none for an empty `extended`. Every other segment
// is kept. None when jpeg_packet gives none or the JPEG has no main packet.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpeg_with_extended(std::span<const std::uint8_t> jpeg,
                                                                          std::string_view guid,
                                                                          std::string_view extended);

// The JPEG `placed`, made of `original` by changing segments before its
// first scan only (every JPEG writer here ends with it), with its
// multi-picture index (the "MPF" APP2 segment)
// made true again: the offsets of the pictures after the first one's end
// (a preview, a gain map), counted from the index's own TIFF header,
// follow the bytes that moved, and the first picture's length follows its
// segments. `placed` as it is when it has no such index or one that does
// not walk, or is not `original` with only its segments changed; entries
// that point at no picture stay as they are.
[[nodiscard]] std::vector<std::uint8_t> jpeg_with_mpf_kept(std::span<const std::uint8_t> original,
                                                           std::vector<std::uint8_t> placed);

// The XMP packet (tag 700 of the first directory) of a classic TIFF, in
// either byte order (empty when it has none). None for bytes that are no
// classic TIFF (BigTIFF too) or whose first directory or packet lies
// outside them.
[[nodiscard]] std::optional<std::string> tiff_packet(std::span<const std::uint8_t> tiff);

// The TIFF with `packet` as its XMP. A TIFF that has a packet keeps it
// where it is when the new one fits there (white space fills the rest
// before its end marker) or when it ends the file; else the new packet is
// appended (at an even offset) and the old one's bytes zeroed, so no text
// an edit removed stays in the file. A TIFF without a packet gets a copy
// of its first directory with an entry for tag 700 appended, the header
// pointed at it, and the packet after it. None when tiff_packet gives none
// or the result would pass 4 GiB.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> tiff_with_packet(std::span<const std::uint8_t> tiff,
                                                          std::string_view packet);

// The TIFF with the entries of its first directory that `edit` changes
// (ImageDescription, exif_entries; only those it holds), as a JPEG's EXIF
// block takes them:
// the directory moves after the bytes, the old one and a replaced value
// zeroed (or cut off where they end the file). The same bytes when
// nothing changes; none when the first directory does not walk.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> tiff_with_exif_entries(std::span<const std::uint8_t> tiff,
                                                                              const legacy_edit& edit);

// Photoshop image resources (a TIFF's tag 34377, a Photoshop document's
// resources section) with the IPTC changes of `edit` made to their IPTC
// resources (0x0404), and the IPTC digest (0x0425), which would call the
// old block current, dropped once a block changed here or (`changed`)
// elsewhere in the file. Resources without IPTC get none. The same bytes
// when nothing changes; none when they or their IPTC do not walk.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> photoshop_with_iptc(std::span<const std::uint8_t> resources,
                                                                           const legacy_edit& edit, bool changed);

// The IPTC of the Photoshop document's resources (the data of its 0x0404
// resources, joined); empty when it has none; none for no document
// psd_packet reads.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> psd_iptc(std::span<const std::uint8_t> psd);

// The Photoshop document with `edit` made to its IPTC resources (as
// photoshop_with_iptc makes them) and to the first directory of its EXIF
// resource (0x0422, as tiff_with_exif_entries makes it), the resources
// section's length changed to match, every other byte kept. None when
// psd_packet gives none, the resources or the EXIF do not walk, or the
// section would pass 4 GiB.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> psd_with_legacy(std::span<const std::uint8_t> psd,
                                                                       const legacy_edit& edit);

// The IPTC block of a classic TIFF (the value of tag 33723 of its first
// directory); empty when it has none, none for no TIFF tiff_packet reads
// or a value outside the bytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> tiff_iptc(std::span<const std::uint8_t> tiff);

// The TIFF with the IPTC changes of `edit` made to its IPTC block (tag
// 33723 of the first directory): in the old block's place when it fits
// there (its rest zeroed), else appended at an even offset and the old
// bytes zeroed, so no text an edit removed stays in the file. A TIFF
// without such a block gets none. None when the block does not walk, its
// value lies inside the entry, or the result would pass 4 GiB.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> tiff_with_iptc(std::span<const std::uint8_t> tiff,
                                                                      const legacy_edit& edit);

// The PNG's XMP packet (the text of its "iTXt" chunk with the keyword
// "XML:com.adobe.xmp"; empty when it has none). None when the bytes are no
// PNG whose chunks walk cleanly from "IHDR" to "IEND", or hold two such
// chunks or a compressed one.
[[nodiscard]] std::optional<std::string> png_packet(std::span<const std::uint8_t> png);

// The PNG with `packet` as the text of that chunk (not compressed); a PNG
// without one gets it right after its header chunk. None when png_packet
// gives none or the packet does not fit in one chunk.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> png_with_packet(std::span<const std::uint8_t> png, std::string_view packet);

// The GIF's XMP packet (the text of its "XMP DataXMP" application
// extension, before the extension's 258-byte trailer; empty when it has
// none). None when the bytes are no GIF whose blocks walk cleanly up to
// its trailer byte, or hold two packets or one without its trailer.
[[nodiscard]] std::optional<std::string> gif_packet(std::span<const std::uint8_t> gif);

// The GIF with a new XMP extension holding `packet` in place of the old
// one; a GIF without one gets it just before its trailer byte. None when
// gif_packet gives none or the packet holds a NUL byte.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> gif_with_packet(std::span<const std::uint8_t> gif,
                                                                       std::string_view packet);

// The Photoshop document's XMP packet (its image resource 0x0424; empty
// when it has none). None when the bytes are no Photoshop document (PSD or
// PSB) whose colour mode and image resources sections walk cleanly, or
// that holds two packets.
[[nodiscard]] std::optional<std::string> psd_packet(std::span<const std::uint8_t> psd);

// The document with `packet` as that resource, in place of the old one or
// after the last resource, and the resources section's length changed to
// match. None when psd_packet gives none or the section would pass 4 GiB.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> psd_with_packet(std::span<const std::uint8_t> psd,
                                                                       std::string_view packet);

// The MP3's XMP packet (the "PRIV" frame owned by "XMP" in the ID3v2.3 or
// v2.4 tag that starts it; empty when it has no such frame or no ID3v2
// tag). None when its tag is of another version (v2.2), is unsynchronised
// as a whole, has a footer or an extended header of an unknown kind (one
// of v2.3 or v2.4 with a padding size and a CRC is known), holds two
// packets, or its frames do not walk cleanly up to zero padding.
[[nodiscard]] std::optional<std::string> mp3_packet(std::span<const std::uint8_t> mp3);

// Why the MP3 `mp3`, whole, keeps its XMP in a sidecar: its ID3v2 tag is
// of a shape mp3_packet does not write (v2.2, unsynchronised, a footer, an
// unknown extended header). Empty when it has none or one of a known
// shape, and for a tag that runs past the end (a damaged file is refused).
std::string mp3_sidecar_reason(std::span<const std::uint8_t> mp3);

// The MP3 with `packet` in that frame, in place of the old one or after
// the tag's last frame; a file without an ID3v2 tag gets a v2.3 tag that
// holds the frame alone. The tag keeps its size when the frames fit in it.
// None when mp3_packet gives none or the tag would pass 256 MiB.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> mp3_with_packet(std::span<const std::uint8_t> mp3,
                                                                       std::string_view packet);

// An ID3 text an edit sets (`text`) or removes (none), by the frame that
// holds it: "TIT2", "TPE1", "TALB", "TPE2", "TCON", "TRCK", "TPOS", "TYER"
// (the year, held in "TYER" or "TDRC"), "COMM" (every comment but
// iTunes' private ones; a new one is English without description) or
// "POPM" (the stars, "0" to "5", in the rating byte of every
// popularimeter: 1, 64, 128, 196, 255). The other tags of an MP3 follow
// the ID3v2 frames: the items of an APE tag (by their keys, "Title" ...)
// and the fields of an ID3v1 block (a new text that it cannot hold as
// given, too long or not ASCII, empties the field).
struct id3_change {
    std::string id;
    std::optional<std::string> text;
};

// The MP3 `mp3`, whose ID3v2 tag mp3_packet reads, with `changes` made to
// the frames of that tag (a new frame in the place of the first old one
// of its kind, else last), of the ID3v2 tags that follow it (the frames
// only dropped), of an APE tag and of an ID3v1 block at its end. The audio
// keeps its place while the first tag's frames fit in it. None when
// mp3_packet gives none, the tag would pass 256 MiB or an APE tag at the
// end does not walk.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> mp3_with_frames(std::span<const std::uint8_t> mp3,
                                                                       const std::vector<id3_change>& changes);

// Empty when every tag of `mp3` reads as `changes` ask: the first ID3v2
// tag's last frame of each kind, decoded as the program's reader decodes
// it, holds the text (no such frame for a removed one), no later ID3v2 tag
// holds one, and the APE items and ID3v1 fields hold the text or none.
// Else what holds another text ("the ID3v2 frame TIT2").
std::string mp3_frames_differ(std::span<const std::uint8_t> mp3, const std::vector<id3_change>& changes);

// The AVI's XMP packet (its "_PMX" chunk in the first RIFF form; empty
// when it has none). None when the bytes are no AVI whose first form's
// chunks walk cleanly, up to the next form or to the end of the file (a
// form whose chunks end the file is taken as ending there, whatever its
// size says; bytes after a form that ends where its size says, which walk
// as no chunk, are leftovers outside it), or hold two packets.
[[nodiscard]] std::optional<std::string> avi_packet(std::span<const std::uint8_t> avi);

// The AVI with `packet` in that chunk, no picture or sound chunk moved: in
// the old chunk's place when it is no longer (filled with white space
// before its end marker), else appended to the first form when that form
// ends the file or only leftovers follow it, which stay after it byte for
// byte (an old chunk becomes "JUNK"). None when avi_packet gives
// none, or the packet is longer and another form follows the first.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> avi_with_packet(std::span<const std::uint8_t> avi,
                                                                       std::string_view packet);

// Texts of an AVI's "LIST" "INFO" chunk by their chunk ids ("INAM" the
// title, "IART" the artist, "ICOP" the copyright): the new text, empty to
// drop it.
using info_texts = std::vector<std::pair<std::string, std::string>>;

// The AVI with the texts of its "LIST" "INFO" chunk that `texts` name
// made as they say (a changed id's chunks replaced by one where the first
// stood, or dropped), so that readers of that list show no replaced
// text; an AVI without such a list as it is. The list stays in its place
// when it fits there with the "JUNK" chunks after it (the rest of that
// room becomes one zeroed "JUNK"); a longer one ends the first form and
// the old one becomes zeroed "JUNK". None when avi_packet gives none, the
// list does not walk, or it would move while another form follows the
// first.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> avi_with_info(std::span<const std::uint8_t> avi,
                                                                     const info_texts& texts);

// The text the AVI's "LIST" "INFO" chunk holds under the chunk id `id`
// (its last such chunk, up to a NUL; empty for none); none for no such
// list or no AVI.
[[nodiscard]] std::optional<std::string> avi_info_text(std::span<const std::uint8_t> avi, const std::string& id);

// Why the AVI `avi`, whole, keeps its XMP in a sidecar when avi_with_packet
// gives none: another form follows its first one. Empty otherwise, also for
// no AVI or one whose chunks do not walk (a damaged file is refused).
std::string avi_sidecar_reason(std::span<const std::uint8_t> avi);

}  // namespace prop::xmp_io

namespace prop::xmp_io {

// What an edit changes in a JPEG's IPTC and EXIF blocks besides its XMP,
// so that readers, which take those blocks into account, read the new
// values. Texts are UTF-8.
struct legacy_edit {
    // A record-2 dataset and its new values given the old ones (in file
    // order); no values removes the dataset.
    struct iptc_change {
        std::uint8_t dataset = 0;
        std::function<std::vector<std::string>(const std::vector<std::string>&)> values;
    };
    std::vector<iptc_change> iptc;
    // ImageDescription (270) of the first directory: empty removes it.
    std::optional<std::string> description;
    // Other entries of the first directory that readers show beside the
    // packet (Artist, Copyright, the XP texts): by tag, the type and the
    // value bytes of the new entry given the old entry's (asked once the
    // packet is edited; none removes the entry). Only an entry the
    // directory holds changes.
    struct exif_entry_change {
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t> old)> value;
    };
    std::vector<exif_entry_change> exif_entries;
    // A GPS directory for an EXIF block that has none: degrees, minutes and
    // seconds of latitude and longitude and their hemispheres.
    bool add_gps = false;
    std::uint32_t latitude[3] = {};
    std::uint32_t longitude[3] = {};
    bool south = false;
    bool west = false;
    // An AVI's INFO texts the edit sets or removes.
    info_texts info;
    // An MP3's ID3 texts (and its APE and ID3v1 tags').
    std::vector<id3_change> id3;
};

// The JPEG with `edit` applied: the IPTC resource (0x0404) of its Photoshop
// APP13 segments rewritten (a missing "1:90" coded character set declared
// UTF-8; a new APP13 segment when the file has none and a value is set),
// the IPTC digest (0x0425) dropped as it no longer matches, and the EXIF
// block's first directory changed when the edit changes it (the directory
// and a new text go after the block's end; the old directory and a
// replaced text are cut off when a former write left them at the end,
// else zeroed). Every other resource, dataset, entry and segment is kept
// byte for byte (a new APP13 segment goes before a multi-picture index). None when the bytes are no JPEG this writes, when its
// APP13 or EXIF bytes do not walk cleanly, or when a block would no longer
// fit its segments; the caller then leaves the blocks as they are.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpeg_with_legacy(std::span<const std::uint8_t> jpeg,
                                                          const legacy_edit& edit);

}  // namespace prop::xmp_io
