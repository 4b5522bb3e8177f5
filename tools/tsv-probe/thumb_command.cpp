// tools/tsv-probe/thumb_command.cpp: `tsv-probe thumb FILE OUT.png [SIZE]`
// makes the thumbnail of FILE fitted into SIZE x SIZE (300 when not given),
// as the catalogue does, writes it as a PNG and prints its size and the
// properties read on the way as one JSON line.
#include "probe.h"

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "media/png_encoder.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/shell_properties.h"
#include "platform/user_folders.h"

#include <charconv>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>

namespace thumb_probe {

// Thumbnails come from one of two sources here, and run() picks which by its first argument. With
// --cached it passes the remaining arguments to run_cached(), which asks the desktop's thumbnail
// cache and can copy out what it finds. Otherwise it decodes the photo into a square box, encodes
// the result as PNG and saves it. Both return 2 for wrong arguments, 1 when there is no thumbnail
// or it cannot be written, and 0 on success.
constexpr int default_size = 300;

// Expects the arguments after --cached, so args[0] is the photo and args[1], when given, the
// output.
int run_cached(std::span<char*> args)
{
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tsv-probe thumb --cached FILE [OUT.png]\n");
        return 2;
    }
    const std::string path = probe::absolute_path(args[0]);
    const std::string uri = prop::shell_properties::file_uri(path);
    // The normal and large entries are both worked out from the same URI and printed whether or
    // not a thumbnail was found, which shows where the lookup belongs on disk.
    const std::string thumbnails = platform::cache_home() + "/thumbnails/";
    pix::image picture;
    const int result = prop::shell_properties::thumbnail(path, picture);
    std::printf("{\"path\":%s,\"uri\":%s,\"normal\":%s,\"large\":%s,\"result\":%s,\"width\":%u,\"height\":%u}\n",
                probe::json_quote(path).c_str(), probe::json_quote(uri).c_str(),
                probe::json_quote(prop::shell_properties::cache_entry(thumbnails + "normal", uri)).c_str(),
                probe::json_quote(prop::shell_properties::cache_entry(thumbnails + "large", uri)).c_str(),
                result == prop::shell_properties::done ? "\"done\"" : "\"no data\"", picture.width(), picture.height());
    // The JSON line is already out at this point, so a miss is reported there as "no data" as well
    // as by the exit code.
    if (result != prop::shell_properties::done)
        return 1;
    // Writes the bytes held by the image as they are, with no new encoding.
    if (args.size() == 2 && !te::save_file(te::file_path(probe::absolute_path(args[1])), picture.bytes())) {
        std::fprintf(stderr, "tsv-probe thumb: cannot write %s\n", args[1]);
        return 1;
    }
    return 0;
}

int run(std::span<char*> args)
{
    // Tested before the arguments are counted, since the cached form accepts a single FILE.
    if (!args.empty() && std::strcmp(args[0], "--cached") == 0)
        return run_cached(args.subspan(1));
    int side = default_size;
    // SIZE is read only when there are exactly three arguments; any other wrong count falls
    // through to the usage line below.
    if (args.size() == 3) {
        const char* text = args[2];
        const auto [end, error] = std::from_chars(text, text + std::strlen(text), side);
        // The whole text must be a number: "300" stops at the terminating zero, "300px" stops at
        // the p and is refused. A number too big for int sets error.
        if (error != std::errc() || *end != 0 || side < 1 || side > 16384) {
            std::fprintf(stderr, "tsv-probe thumb: SIZE must be a number from 1 to 16384, not \"%s\"\n", text);
            return 2;
        }
    }
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: tsv-probe thumb FILE OUT.png [SIZE]\n");
        return 2;
    }
    pix::codecs c;
    prop::set set;
    const auto thumb = c.thumbnail(te::file_path(probe::absolute_path(args[0])), set, {side, side});
    if (!thumb) {
        std::fprintf(stderr, "tsv-probe thumb: no thumbnail of %s: %s\n", args[0], thumb.text().c_str());
        return 1;
    }
    const te::blob png = pix::encode_png(*thumb);
    // An empty blob counts as a failure before save_file is called, so no empty file is written
    // for it.
    if (png.size() == 0 || !te::save_file(te::file_path(probe::absolute_path(args[1])), png)) {
        std::fprintf(stderr, "tsv-probe thumb: cannot write %s\n", args[1]);
        return 1;
    }
    // The path is printed as typed, unlike the absolute one of the cached form. The format comes
    // from the properties that thumbnail() filled in, or is empty when there is none.
    std::printf("{\"path\":%s,\"width\":%d,\"height\":%d,\"alpha\":%s,\"format\":%s}\n",
                probe::json_quote(args[0]).c_str(), thumb->width, thumb->height, thumb->has_alpha ? "true" : "false",
                probe::json_quote(set.get_text(prop::format, "")).c_str());
    return 0;
}

const probe::registration reg{"thumb", "FILE OUT.png [SIZE] | --cached FILE [OUT.png]  thumbnail of a photo fitted into SIZE (300), or from the desktop's cache", &run};

}  // namespace thumb_probe
