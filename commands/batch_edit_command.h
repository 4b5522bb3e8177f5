// commands/batch_edit_command.h: "Batch edit copyright, artist and album"
// (Ctrl+B): up to six texts (copyright, artist, album, album artist, genre,
// TV show) written into every selected file at once. The user ticks the
// fields to write; only ticked fields change, and a ticked field left empty
// clears that property. The texts are settings kept between runs, the ticks
// last for the process. User-interface thread, the writing on a worker.
#pragma once

#include "catalogue/item_set.h"
#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/xmp_writer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace te {

class command_i;
class results_i;
class status_i;

// The fields in the dialog's order.
enum class batch_field { copyright, artist, album, album_artist, genre, tv_show };
inline constexpr std::size_t batch_field_count = 6;

// What the dialog asks: per field whether to write it and its text.
struct batch_values {
    std::array<bool, batch_field_count> ticked{};
    std::array<std::string, batch_field_count> texts;
};

// The edits of `values`: each ticked field's text set, a ticked empty text
// removing the property (it then reads back empty); nothing else, no place.
prop::metadata_edits batch_edits(const batch_values& values);

// The genre words offered for `selected`: the photo, music or video genres
// when every selected file is of that kind (other kinds take the video
// words), the union of the three when the kinds are mixed.
const std::vector<std::string>& batch_genre_words(const item_set& selected);

// Writes batch_edits(values) into each of `files`, each reported; a file
// the writer refuses is recorded failed and the run goes on.
void batch_edit_files(const std::vector<file_path>& files, const batch_values& values,
                      const prop::xmp_io::write_options& options, results_i& results, status_i& status);

std::shared_ptr<command_i> make_batch_edit_command();

}  // namespace te
