// tools/tsv-probe/edit_command.cpp: `tsv-probe edit FILE OUT [options]`
// runs the photo editor's save on FILE and writes OUT (the type by its
// extension; OUT the same as FILE saves over it and keeps the untouched
// file as NAME.original.EXT when no such backup exists), then prints OUT's
// size as one JSON line. Options, applied in
// this order: --crop x,y,w,h (stored pixels), --straighten DEGREES (the crop
// frame tilted about its centre), --rotate 90|180|270 (clockwise),
// --resize WxH; colours --exposure (the brightness control), --brightness,
// --contrast, --darks, --midtones, --lights, --saturation, --vibrance;
// --quality N (1..100, default 90).
#include "probe.h"

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "media/raw_reader.h"
#include "metadata/file_type.h"
#include "metadata/image.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "views/edit_save.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace edit_probe {

bool parse_number(std::string_view text, double& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Numbers separated by `separator`, exactly `count` of them.
bool parse_numbers(std::string_view text, char separator, std::size_t count, std::vector<double>& out)
{
    out.clear();
    while (true) {
        const std::size_t cut = text.find(separator);
        double v = 0;
        if (!parse_number(text.substr(0, cut), v))
            return false;
        out.push_back(v);
        if (cut == std::string_view::npos)
            break;
        text.remove_prefix(cut + 1);
    }
    return out.size() == count;
}

pix::orientation::Val turn_of(double degrees)
{
    if (degrees == 90)
        return pix::orientation::rotate_90_clockwise;
    if (degrees == 180)
        return pix::orientation::rotate_180;
    if (degrees == 270)
        return pix::orientation::rotate_90_anticlockwise;
    return pix::orientation::normal;
}

// The EXIF orientation (1 to 8) the editor shows `source` by: a photo's
// own; 1 for a raw file or what is no picture.
int shown_orientation(const te::file_path& source)
{
    if (te::file_type::find(source.name().c_str()).is_raw())
        return 1;
    const pix::image picture(te::load_file(source));
    return picture.is_complete() ? pix::codecs().picture_orientation(picture) : 1;
}

// The size of the picture that the editor works on: a raw file's full
// sensor picture (its first directory often describes a small preview),
// else the encoded picture's; 0 x 0 when it is no picture.
pix::sizei picture_size(const te::file_path& source)
{
    const te::blob bytes = te::load_file(source);
    if (te::file_type::find(source.name().c_str()).is_raw()) {
        prop::set set;
        if (!pix::raw::read_properties(pix::const_buffer(bytes), set))
            return {};
        const auto [width, height] = prop::picture_size(set);
        return {static_cast<int>(width), static_cast<int>(height)};
    }
    const pix::image picture(bytes);
    if (!picture.is_complete())
        return {};
    return {static_cast<int>(picture.width()), static_cast<int>(picture.height())};
}

struct options {
    std::vector<double> crop;
    double straighten = 0;
    double rotate = 0;
    std::vector<double> resize;
    int quality = 90;
};

int usage(const char* why)
{
    std::fprintf(stderr, "tsv-probe edit: %s\nusage: tsv-probe edit FILE OUT [--crop x,y,w,h] [--straighten DEG] "
                         "[--rotate 90|180|270] [--resize WxH] [--exposure V] [--brightness V] [--contrast V] "
                         "[--darks V] [--midtones V] [--lights V] [--saturation V] [--vibrance V] [--quality N]\n",
                 why);
    return 2;
}

// Reads the options after FILE and OUT in `args` into `o` and the colour
// values of `edits`; what is wrong with them, or null when all were read.
const char* read_options(std::span<char*> args, options& o, pix::image_edits& edits)
{
    const std::map<std::string_view, double*> colours{
        {"--exposure", &edits.brightness}, {"--brightness", &edits.brightness}, {"--contrast", &edits.contrast},
        {"--darks", &edits.darks},         {"--midtones", &edits.midtones},     {"--lights", &edits.lights},
        {"--saturation", &edits.saturation}, {"--vibrance", &edits.vibrance}};
    for (std::size_t i = 2; i < args.size(); i += 2) {
        const std::string_view name = args[i];
        if (i + 1 >= args.size())
            return "an option lacks its value";
        const std::string_view value = args[i + 1];
        double number = 0;
        bool ok = true;
        if (name == "--crop")
            ok = parse_numbers(value, ',', 4, o.crop);
        else if (name == "--resize")
            ok = parse_numbers(value, 'x', 2, o.resize);
        else if (!parse_number(value, number))
            ok = false;
        else if (name == "--straighten")
            o.straighten = number;
        else if (name == "--rotate")
            ok = (o.rotate = number) == 0 || turn_of(number) != pix::orientation::normal;
        else if (name == "--quality")
            o.quality = static_cast<int>(number);
        else if (auto it = colours.find(name); it != colours.end())
            *it->second = number;
        else
            return "unknown option";
        if (!ok)
            return "an option's value cannot be read";
    }
    return nullptr;
}

int run(std::span<char*> args)
{
    if (args.size() < 2)
        return usage("FILE and OUT are needed");
    pix::image_edits edits;
    options o;
    if (const char* error = read_options(args, o, edits))
        return usage(error);

    const te::file_path source(probe::absolute_path(args[0]));
    const pix::sizei size = picture_size(source);
    if (size.cx <= 0 || size.cy <= 0) {
        std::fprintf(stderr, "tsv-probe edit: %s is no picture this program reads\n", args[0]);
        return 1;
    }
    pix::quadd q = pix::quadd::of_size(size.cx, size.cy);
    if (!o.crop.empty())
        q = pix::quadd::of_size(o.crop[2], o.crop[3]).translate(o.crop[0], o.crop[1]);
    if (o.straighten != 0)
        q = q.rotate_about(q.center(), o.straighten);
    // The quad holds the photo's own orientation, as the editor's does: the
    // crop is in stored pixels, the result is upright as the photo is seen.
    const int shown = shown_orientation(source);
    const auto as_seen = static_cast<pix::orientation::Val>(shown >= 1 && shown <= 8 ? shown - 1 : 0);
    edits.quad = q.transform(as_seen).transform(turn_of(o.rotate));
    if (!o.resize.empty()) {
        edits.resize_width = static_cast<int>(o.resize[0]);
        edits.resize_height = static_cast<int>(o.resize[1]);
    }

    te::save_request request;
    request.source = source;
    request.destination = te::file_path(probe::absolute_path(args[1]));
    request.edits = edits;
    request.has_picture = true;
    request.picture_size = size;
    request.quality = o.quality;
    const te::file_path& out = request.destination;
    if (const platform::result<void> saved = te::run_save(request); !saved) {
        std::fprintf(stderr, "tsv-probe edit: saving %s failed: %s\n", args[1], saved.text().c_str());
        return 1;
    }
    const pix::image saved(te::load_file(out));
    std::printf("{\"path\":%s,\"width\":%u,\"height\":%u,\"bytes\":%u}\n", probe::json_quote(args[1]).c_str(),
                saved.width(), saved.height(), saved.bytes().size());
    return 0;
}

const probe::registration reg{"edit",
                              "FILE OUT [--crop x,y,w,h] [--straighten DEG] [--rotate 90|180|270] [--resize WxH] "
                              "[--exposure V] [--contrast V] ... [--quality N]  save FILE edited as OUT",
                              &run};

}  // namespace edit_probe
