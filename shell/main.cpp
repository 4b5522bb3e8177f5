// shell/main.cpp: the program's entry point.
// The browsing window is not built yet. Until it is, the program prints the
// metadata it reads: given a file, every property of that file; given a
// folder, the properties of each photo, video and audio file in it (hidden
// files left out), one "Name: text" line per property.
#include "metadata/file_type.h"
#include "foundation/file_path.h"
#include "foundation/item_selector.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

bool is_media(const te::file_path& path)
{
    const te::file_kind kind = te::file_type::find(path.str().c_str()).kind;
    return kind == te::file_kind::photo || kind == te::file_kind::video || kind == te::file_kind::audio;
}

// Prints the file's path, then each property it has as "  Name: text".
void print_properties(const te::file_path& path)
{
    codecs c;
    pix::image picture;
    prop::set set;
    std::printf("%s\n", path.str().c_str());
    if (!c.scan_metadata(path, picture, set)) {
        std::printf("  (cannot be read)\n");
        return;
    }
    const prop::key* previous = nullptr;
    for (const prop::key_val& e : set) {
        if (e.key == previous || set.is_null(e.key))
            continue;
        previous = e.key;
        std::printf("  %s: %s\n", e.key->name, set.text(e.key, false).c_str());
    }
}

void print_folder(const char* text)
{
    te::item_selector selector;
    selector.parse(text);
    for (const te::listed_file& file : selector.list_files(/*show_hidden=*/false)) {
        if (is_media(file.path))
            print_properties(file.path);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::printf("Tessavorin %s\n", TSV_VERSION);
    if (argc < 2)
        return 0;
    try {
        const std::string target = std::filesystem::absolute(argv[1]).lexically_normal().string();
        if (te::is_existing_folder_text(target.c_str()))
            print_folder(target.c_str());
        else
            print_properties(te::file_path(target));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessavorin: %s\n", e.what());
        return 1;
    }
    return 0;
}
