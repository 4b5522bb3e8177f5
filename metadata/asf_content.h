// metadata/asf_content.h: the texts of an ASF file's Content Description
// object (Windows Media audio and video: title, author, copyright,
// description, rating) made empty, for an edit that removes them, and
// their stale repeats dropped. The XMP toolkit's handler copies a packet's
// title, creator, rights and description into that object when the packet
// has them, but leaves the object's old texts when the packet no longer
// has them, so every reader would still show a removed title; and it never
// touches the repeats of those texts in the Extended Content Description
// (FFmpeg writes them there and reads them over the object's), so readers
// would still show an old title over a new one.
//
// Only the header object changes: the object's cleared texts go, and so
// do the Extended Content Description object's descriptors that repeat
// the dropped ones under the same name ("title", "author", "copyright",
// "description", as FFmpeg writes and reads them); the header's size and
// the File Properties object's file size shrink by as much, and the data
// and index objects that follow move up (their entries count packets, not
// bytes). Outside bytes are walked with checked ranges.
// Pure functions over bytes, any thread; the file step works through a
// write_fs_i.
#pragma once

#include "platform/result.h"
#include "platform/write_fs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace prop::asf {

// The five texts of the Content Description object, in their stored order.
enum class text { title, author, copyright, description, rating };
inline constexpr std::size_t text_count = 5;

// A choice of texts: one flag per text, indexed by `text`.
using text_set = std::array<bool, text_count>;

// The stored byte lengths of the texts of the header object `header` (the
// file's first bytes, at least the whole header object); none when they do
// not begin with an ASF header object whose objects walk inside it; all
// zero when it has no Content Description object.
[[nodiscard]] std::optional<std::array<std::uint16_t, text_count>> text_lengths(std::span<const std::uint8_t> header);

// The texts of the Content Description object of the header object
// `header` (as text_lengths takes it) in UTF-8, each without its
// terminating NUL; all empty when it has no such object; none when the
// header does not walk. An odd byte at the end of a text is left out.
[[nodiscard]] std::optional<std::array<std::string, text_count>> texts(std::span<const std::uint8_t> header);

// The texts (as `texts`) of the ASF file `path`, read from the disk: what
// a write left there. Fails (EBADMSG) when the file is no ASF whose header
// walks, or (EIO) when it cannot be read.
[[nodiscard]] platform::result<std::array<std::string, text_count>> read_texts(const std::string& path);

// The header object `header` (exactly its stated size) with the texts of
// `cleared` made empty and the repeats of those of `dropped` gone, its
// size, and the file size of its File Properties object, made smaller by
// as much; none when it does not walk (as text_lengths). An Extended
// Content Description whose descriptors do not walk stays as it is.
// `header` itself when nothing is to clear or drop.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> header_with_texts_cleared(std::span<const std::uint8_t> header,
                                                                                 const text_set& cleared,
                                                                                 const text_set& dropped);

// Clears the texts of `cleared` and drops the repeats of those of
// `dropped` in the ASF file `path` in place (the header rewritten, the rest
// of the file moved up, the file cut by as much) and reads it back with
// nothing left to clear or drop. Fails (EBADMSG) when the file is no
// ASF whose header walks, or with the write's errno value; a failure may
// leave `path` changed, so it is for a private copy.
[[nodiscard]] platform::result<void> clear_texts(platform::write_fs_i& fs, const std::string& path, const text_set& cleared,
                                                 const text_set& dropped);

}  // namespace prop::asf
