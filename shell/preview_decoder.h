// shell/preview_decoder.h: a media file opened for grabbing single frames
// (its demuxer and decoders), kept open by the media-preview thread across
// requests for the same file so that moving the pointer along a video costs
// a seek and a decode, not an open. Only the media-preview thread touches
// one.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "media/av_decode.h"
#include "media/av_format.h"

#include <memory>

namespace te {

struct av_format_decoder : public no_copy {
    std::unique_ptr<av_format> format;  // null when closed
    av_decode decode;

    // Opens `path` and its default streams in software. False, closed,
    // when the file or its streams cannot be opened.
    [[nodiscard]] bool open(const file_path& path);
    // Closes the decoders, then the file; the path becomes "".
    void close();
    // The open file's path; "" when closed.
    std::string path() const;
    // True when a video stream is open.
    bool has_video() const { return format && decode.video_open(); }

    ~av_format_decoder() override { close(); }
};

// The slot's decoder for `path`: the one in `slot` when it has that file
// open, else a new one opened on it (the slot is emptied when that fails).
// Null when the file cannot be opened or has no video.
av_format_decoder* video_decoder_for(std::shared_ptr<av_format_decoder>& slot, const file_path& path);

}  // namespace te
