// shell/preview_decoder.cpp: opening and reusing the preview decoder.
#include "shell/preview_decoder.h"

namespace te {

// Opens a media file with its decoders and caches it in a caller's slot; format is set last, so
// non-null means both opened.
bool av_format_decoder::open(const file_path& path)
{
    close();
    auto opened = std::make_unique<av_format>();
    if (!opened->open(path))
        return false;
    if (!decode.open(*opened, /*software_only=*/true, -1, -1, decode_threads::one)) {
        decode.close();
        return false;
    }
    format = std::move(opened);
    return true;
}

void av_format_decoder::close()
{
    // Closed first, as the decoders were opened on the file freed next.
    decode.close();
    format.reset();
}

std::string av_format_decoder::path() const
{
    return format ? format->path().str() : std::string();
}

av_format_decoder* video_decoder_for(std::shared_ptr<av_format_decoder>& slot, const file_path& path)
{
    if (!slot || slot->path() != path.str()) {
        auto fresh = std::make_shared<av_format_decoder>();
        slot = fresh->open(path) ? std::move(fresh) : nullptr;
    }
    // A file without video stays in the slot, so asking again gives null without another open.
    return slot && slot->has_video() ? slot.get() : nullptr;
}

}  // namespace te
