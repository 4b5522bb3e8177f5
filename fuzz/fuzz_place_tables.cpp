// fuzz/fuzz_place_tables.cpp: arbitrary bytes as the three place tables.
// The lines go through the line parser, the name keys, a kd-tree of their
// points and the highlighting of a place text; then the same bytes are
// written as countries.txt, states.txt and locations.txt into a private
// folder and loaded by a location_cache, which answers a nearest-place, an
// id and a place search (the first line as the typed text).
#include "catalogue/kd_tree.h"
#include "catalogue/location_cache.h"
#include "catalogue/place_line.h"
#include "foundation/text_parts.h"
#include "foundation/words.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A private folder for the tables, removed when the fuzzer exits.
struct table_folder {
    std::string path;

    table_folder()
    {
        // Memory-backed when the system has it: the tables are rewritten
        // for every input.
        const std::filesystem::path base
            = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tsv-fuzz-places-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }
    ~table_folder() { std::filesystem::remove_all(path); }

    void write(const char* name, std::string_view bytes) const
    {
        std::ofstream(path + "/" + name, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    }
};

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void parse_in_memory(const std::vector<std::string_view>& lines)
{
    std::vector<te::kd_tree::point> points;
    std::uint32_t keys = 0;
    for (const std::string_view line : lines) {
        const te::place_fields fields = te::split_place_fields(line);
        for (std::size_t i = 0; i < fields.count; ++i)
            keys ^= te::name_prefix_key(fields.text(i));
        if (const auto place = te::parse_place_line(fields))
            points.push_back({float(place->latitude), float(place->longitude), place->id});
    }
    const te::kd_tree tree(std::move(points));
    volatile std::uint32_t sink = keys + tree.nearest(0, 0).value_or(0) + tree.nearest(45.5f, -120.25f).value_or(0);
    (void)sink;
    if (lines.size() >= 2) {
        (void)te::highlight_matches(str::split(lines[0], str::is_list_separator), lines[1]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const table_folder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = lines_of(bytes);
    parse_in_memory(lines);

    for (const char* name : {"countries.txt", "states.txt", "locations.txt"})
        folder.write(name, bytes);
    te::location_cache cache(te::folder_path::from_text(folder.path.c_str()));
    (void)cache.find_closest(10, 20);
    (void)cache.find_id(1);
    te::home_location here;
    here.country = "GB";
    (void)cache.auto_complete(lines.empty() ? std::string_view() : lines[0], 10, here);
    return 0;
}
