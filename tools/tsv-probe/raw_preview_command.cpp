// tools/tsv-probe/raw_preview_command.cpp: `tsv-probe raw-preview FILE
// [SIZE]` lists the previews a camera raw file's directories hold, then
// makes its thumbnail fitted into SIZE x SIZE (256 when not given) as the
// catalogue does, and prints as one JSON line which preview it read (or
// "libraw" when LibRaw's own was taken), the thumbnail's size and the bytes
// its reads asked of the file (LibRaw's directories, the walk, the preview)
// against the file's size.
#include "probe.h"

#include "media/codecs.h"
#include "metadata/file_source.h"
#include "metadata/property_set.h"
#include "metadata/raw_previews.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace raw_preview_probe {

constexpr int default_size = 256;

// A file read through positioned reads, counting the bytes asked for.
class counted_file final : public te::byte_source_i {
public:
    explicit counted_file(const std::string& path) : m_file(path) {}
    bool is_open() const { return m_file.is_open(); }
    std::uint64_t size() const override { return m_file.size(); }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        m_read += out.size();
        return m_file.read(offset, out);
    }
    std::uint64_t bytes_read() const { return m_read; }

private:
    te::file_source m_file;
    mutable std::uint64_t m_read = 0;
};

std::string preview_json(const te::raw_preview& p)
{
    return std::string("{\"kind\":\"") + (p.kind == te::raw_preview::coding::jpeg ? "jpeg" : "rgb")
           + "\",\"width\":" + std::to_string(p.width) + ",\"height\":" + std::to_string(p.height)
           + ",\"bytes\":" + std::to_string(p.byte_count()) + "}";
}

int run(std::span<char*> args)
{
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tsv-probe raw-preview FILE [SIZE]\n");
        return 2;
    }
    int side = default_size;
    if (args.size() == 2) {
        const char* text = args[1];
        const auto [end, error] = std::from_chars(text, text + std::strlen(text), side);
        if (error != std::errc() || *end != 0 || side < 1 || side > 16384) {
            std::fprintf(stderr, "tsv-probe raw-preview: SIZE must be a number from 1 to 16384, not \"%s\"\n", text);
            return 2;
        }
    }
    const std::string path = probe::absolute_path(args[0]);
    const counted_file file(path);
    if (!file.is_open()) {
        std::fprintf(stderr, "tsv-probe raw-preview: cannot read %s\n", args[0]);
        return 1;
    }
    std::string previews;
    for (const te::raw_preview& p : te::find_raw_previews(te::file_source(path)))
        previews += (previews.empty() ? "" : ",") + preview_json(p);
    pix::codecs c;
    prop::set set;
    te::raw_preview used;
    const auto made = c.raw_thumbnail(file, set, {side, side}, &used);
    const pix::surface thumbnail = made ? *made : pix::surface();
    std::printf("{\"path\":%s,\"file_bytes\":%llu,\"previews\":[%s],\"box\":%d,\"thumbnail\":%s,\"used\":%s,"
                "\"width\":%d,\"height\":%d,\"bytes_read\":%llu}\n",
                probe::json_quote(args[0]).c_str(), static_cast<unsigned long long>(file.size()), previews.c_str(),
                side, made ? "true" : "false",
                !made ? "null" : used.width == 0 ? "\"libraw\"" : preview_json(used).c_str(), thumbnail.width,
                thumbnail.height, static_cast<unsigned long long>(file.bytes_read()));
    return made.ok() ? 0 : 1;
}

const probe::registration reg{"raw-preview", "FILE [SIZE]  previews of a camera raw file and the one its thumbnail fitted into SIZE (256) reads, with the bytes read", &run};

}  // namespace raw_preview_probe
