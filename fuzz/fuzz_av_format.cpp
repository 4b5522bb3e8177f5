// Fuzz target: a media file of arbitrary bytes opened through the program's
// own FFmpeg I/O context: container properties, then the thumbnail frame
// grab. Nothing may read outside the file, and the grab stays bounded.
#include "foundation/file_path.h"
#include "media/av_decode.h"
#include "media/av_format.h"
#include "metadata/property_set.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/tessavorin-fuzz-av-" + std::to_string(getpid()) + ".bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;
    te::av_format format;
    if (!format.open(te::file_path(path)))
        return 0;
    prop::set set;
    format.scan_properties(set);
    te::av_decode decode;
    if (decode.open(format, /*software_only=*/true, -1, -1)) {
        pix::surface frame;
        if (decode.grab_frame(format, frame, {64, 64}, 10, 100) && (frame.width > 64 || frame.height > 64))
            std::abort();
    }
    return 0;
}
