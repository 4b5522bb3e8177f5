// tests/views/items_fixtures.h: what the items-grid suites build on: fixed
// font metrics, items with thumbnails of a chosen size (the bytes are not a
// picture; the layout reads only the size) and groups of them.
#pragma once

#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/item_break.h"
#include "catalogue/section_display_modes.h"
#include "views/items_metrics.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace items_test {

// Every character 7 pixels wide; lines 16 pixels (kind 0) or 24 (others);
// wrapped alignments (4, 5) break into as many lines as the width needs.
class fixed_metrics final : public te::items_metrics_i {
public:
    static constexpr int advance = 7;

    int font_height(int kind) override { return kind == 0 ? 16 : 24; }
    pix::sizei measure_text(std::string_view text, int kind, int alignment, int width) override
    {
        if (text.empty())
            return {};
        const int full = static_cast<int>(text.size()) * advance;
        if (alignment == 4 || alignment == 5) {
            const int lines = (full + width - 1) / std::max(1, width);
            return {std::min(full, width), lines * font_height(kind) + 1};
        }
        return {std::min(full, width), font_height(kind)};
    }
};

inline std::shared_ptr<te::file_item> item(const std::string& name, int thumb_w = 0, int thumb_h = 0)
{
    te::listed_file record;
    record.path = te::file_path("/pictures/" + name);
    record.size = 2048;
    auto made = std::make_shared<te::file_item>(record);
    if (thumb_w > 0) {
        te::blob bytes;
        const unsigned char jpeg[4] = {0xFF, 0xD8, 0xFF, 0xD9};
        bytes.assign(jpeg, sizeof jpeg);
        made->set_thumbnail(pix::image(bytes, static_cast<std::uint32_t>(thumb_w), static_cast<std::uint32_t>(thumb_h),
                                       pix::format_jpeg),
                            1);
        made->thumbnail_fade.current = 255;
    }
    return made;
}

// Groups whose header actions go nowhere.
struct group_maker {
    te::null_browse_actions actions;
    te::section_display_modes modes;

    std::shared_ptr<te::item_break> group(std::vector<std::shared_ptr<te::file_item>> items,
                                          std::int32_t mode = te::display_thumbnails, const std::string& title = "Group")
    {
        auto made = std::make_shared<te::item_break>(actions, modes);
        made->display_mode = mode;
        made->elements.add_text(title, 1, 4, 0, 0);
        for (auto& i : items) {
            i->group = made;
            made->items.push_back(i);
        }
        made->summarise();
        return made;
    }
};

// `n` items of one thumbnail size.
inline std::vector<std::shared_ptr<te::file_item>> items(int n, int thumb_w, int thumb_h)
{
    std::vector<std::shared_ptr<te::file_item>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(item("p" + std::to_string(i) + ".jpg", thumb_w, thumb_h));
    return out;
}

}  // namespace items_test
