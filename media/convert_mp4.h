// media/convert_mp4.h: re-encodes a video file as an MP4 file (H.264 Main
// profile through libx264, AAC sound) or an audio file as AAC in an MPEG-4
// container (the caller names it ".m4a"; a cover picture goes along as the
// file's attached picture). The source is demuxed and decoded by av_format
// and av_decode and only ever read.
//
// The new file is written under a hidden temporary name in the target's
// folder and renamed over the target only once it is complete and flushed;
// a cancel or a failure removes the temporary file, so nothing partial ever
// carries the target's name. One conversion per call, on the caller's
// thread; an av_converter holds only its settings.
#pragma once

#include "foundation/file_path.h"
#include "media/geometry.h"
#include "platform/result.h"

#include <memory>
#include <string>

namespace te {
class status_i;
}
namespace platform {
class temp_ledger;
class write_fs_i;
}

namespace te {

class av_converter {
public:
    // The largest output width or height; 0 for no limit. A larger picture
    // is scaled down keeping its shape.
    int limit = 0;
    // The encoder's quality, 1 (smallest) .. 100 (best), as a constant
    // quality; 0 for a fixed average bit rate of 10 Mbit/s.
    int quality = 0;
    // The file to write.
    te::file_path destination;
    // Lists the temporary file while it exists, so that a start after a
    // run that ended abruptly removes it; null: not listed.
    platform::temp_ledger* ledger = nullptr;
    // Decodes the video on the hardware device when one answers (in
    // software when none does); off: always in software.
    bool hardware = false;

    // Converts `source` into `destination` through `fs`, calling
    // `status.is_cancelled` before each packet and `status.progress`
    // (seconds done of the duration) after it. Success: the destination
    // holds the new file. Cancelled (ECANCELED, "Cancelled") or failed (the
    // source cannot be opened, has no decodable stream, is the destination
    // itself, an encoder or the disk fails): the destination is as it was,
    // no temporary file is left, and the failure's text says why. Throws
    // only std::bad_alloc.
    [[nodiscard]] platform::result<void> convert(const te::file_path& source, te::status_i& status,
                                                 platform::write_fs_i& fs) const;

    // The same through the real file system.
    [[nodiscard]] platform::result<void> convert(const te::file_path& source,
                                                 const std::shared_ptr<te::status_i>& status) const;
};

// The output frame size for a `width` x `height` picture under `limit`
// (0: none): the size itself, or fitted into a square of side `limit`
// when its larger side exceeds it; both sides rounded down to even numbers
// (4:2:0 pictures need them), at least 2.
pix::sizei convert_output_size(int width, int height, int limit);

// The AAC sample rate for a source sampled at `source_rate` Hz: 44,100
// stays, every other rate becomes 48,000.
int convert_output_rate(int source_rate);

}  // namespace te
