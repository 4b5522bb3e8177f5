// metadata/flv_texts.h: the texts of a Flash video's "onMetaData" script
// tag (title, artist, comment, ...), which FFmpeg, exiftool and the
// program show beside the XMP packet: read, and set or removed with an
// edit. Every length read from the file is checked before use and the
// nesting of values is bounded, so crafted bytes cost little. Pure
// functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace prop::flv {

// The longest text FFmpeg reads in onMetaData: a longer one stops its
// reading of every entry after it, so it is never written there.
constexpr std::size_t max_text = 1023;

// A text of onMetaData by its entry's name ("title"): the new text, or
// none to remove it.
struct text_change {
    std::string name;
    std::optional<std::string> text;
};

// The string entries (name, text) of the FLV's onMetaData tag, in order;
// empty when it has none. None when the bytes are no FLV whose tags walk
// up to the first picture or sound tag, or whose onMetaData does not
// parse.
[[nodiscard]] std::optional<std::vector<std::pair<std::string, std::string>>> meta_texts(std::span<const std::uint8_t> flv);

// The FLV with `changes` made to its onMetaData: every entry of a changed
// name is dropped, and a text set (of at most max_text bytes) goes in
// place of the first one, or at the end. When the tag changes its length,
// the positions it holds of later bytes (the key frames' file positions,
// the last key frame's, the file size) follow, and so does the tag's own
// trailing size. The same bytes when it has no onMetaData tag or nothing
// changes; none when the bytes do not walk as meta_texts reads them or the
// tag would pass its largest size.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> with_texts(std::span<const std::uint8_t> flv,
                                                                  const std::vector<text_change>& changes);

// The FLV `written`, made of `original` by a writer that moved its
// picture and sound tags (the XMP toolkit inserts its packet's tag before
// them, and moves them again as the packet grows), with the file positions
// its onMetaData holds pointing again into the tags they pointed into in
// `original`: each key frame's and the last key frame's, and the file
// size. `written` as it is when it has as many picture and sound tags as
// `original` in neither; none when either does not walk as meta_texts
// reads them.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> with_positions_of(std::span<const std::uint8_t> original,
                                                                         std::span<const std::uint8_t> written);

}  // namespace prop::flv
