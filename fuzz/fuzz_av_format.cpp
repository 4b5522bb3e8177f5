// Fuzz target: a media file of arbitrary bytes opened through the program's
// own FFmpeg I/O context: container properties, then the thumbnail frame
// grab. Nothing may read outside the file, and the grab stays bounded.
//
// The bytes go into one anonymous file in memory (memfd_create), opened by
// its /proc/self/fd path like any file: nothing is left on the disk.
#include "foundation/file_path.h"
#include "media/av_decode.h"
#include "media/av_format.h"
#include "metadata/property_set.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// The descriptor of the run's file in memory; -1 when none could be made.
int memory_file()
{
    static const int fd = memfd_create("tessavorin-fuzz-av", MFD_CLOEXEC);
    return fd;
}

// Makes the file in memory hold `data` alone; false when it could not.
bool hold(const std::uint8_t* data, std::size_t size)
{
    const int fd = memory_file();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!hold(data, size))
        return 0;
    static const std::string path = "/proc/self/fd/" + std::to_string(memory_file());
    te::av_format format;
    if (!format.open(te::file_path(path)))
        return 0;
    prop::set set;
    format.scan_properties(set);
    te::av_decode decode;
    if (decode.open(format, /*software_only=*/true, -1, -1, te::decode_threads::one)) {
        const auto frame = decode.grab_frame(format, {64, 64}, 10, 100);
        if (frame && (frame->width > 64 || frame->height > 64))
            std::abort();
    }
    return 0;
}
