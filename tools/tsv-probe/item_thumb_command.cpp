// tools/tsv-probe/item_thumb_command.cpp: `tsv-probe item-thumb FILE [SIZE]`
// loads FILE as the items view does for a file it must show at once
// (te::load_item_thumbnail, into an empty in-memory index) and prints, as
// one JSON line, the thumbnail's size, the signature and the number of
// properties of the item, and whether the index stored the same row.
#include "probe.h"

#include "catalogue/item_index_state.h"
#include "catalogue/load_item_thumbnail.h"
#include "media/codecs.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace item_thumb_probe {

int run(std::span<char*> args)
{
    int side = te::default_thumbnail_side;
    if (args.size() == 2) {
        const char* text = args[1];
        const auto [end, error] = std::from_chars(text, text + std::strlen(text), side);
        if (error != std::errc() || *end != 0 || side < 1 || side > 16384) {
            std::fprintf(stderr, "tsv-probe item-thumb: SIZE must be a number from 1 to 16384, not \"%s\"\n", text);
            return 2;
        }
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tsv-probe item-thumb FILE [SIZE]\n");
        return 2;
    }
    te::app_context context(std::make_unique<platform::null_secret_backend>());
    te::item_index_state index(context);
    pix::codecs reader(context.closing_token());
    const auto item = te::load_item_thumbnail(te::file_path(probe::absolute_path(args[0])), index, reader, {side, side});
    if (!item) {
        std::fprintf(stderr, "tsv-probe item-thumb: cannot read the attributes of %s\n", args[0]);
        return 1;
    }
    const auto stored = index.find_stored_row({item->name, item->modified, static_cast<std::int64_t>(item->size)});
    std::printf("{\"path\":%s,\"thumbnail\":%s,\"width\":%u,\"height\":%u,\"signature\":%s,\"properties\":%zu,"
                "\"stored\":%s}\n",
                probe::json_quote(args[0]).c_str(), item->thumbnail.is_complete() ? "true" : "false",
                item->thumbnail.width(), item->thumbnail.height(),
                probe::json_quote(item->signature.is_empty() ? "" : item->signature.to_hex()).c_str(),
                item->properties.size(),
                stored && stored->properties == item->properties && stored->signature == item->signature ? "true"
                                                                                                        : "false");
    return 0;
}

const probe::registration reg{"item-thumb", "FILE [SIZE]  load a file for display at once: thumbnail, signature, stored row",
                              &run};

}  // namespace item_thumb_probe
