// shell/frame_toolbars.cpp: the toolbar tables and their refresh.
#include "shell/frame_toolbars.h"

#include "metadata/property_format.h"
#include "render/command_ids.h"
#include "shell/crash_handler.h"
#include "shell/version_check.h"


namespace te {

namespace {

namespace id = command_id;

constexpr frame_button separator{};

constexpr frame_button browse_buttons[] = {
    {2, id::browse_back},
    {32, id::browse_forward},
    {31, id::show_nav_bar},
    {79, id::upgrade},
    {8, id::test_menu, true},
};

constexpr frame_button folder_buttons[] = {
    {41, id::browse_parent},
    {4, id::previous_folder},
    {34, id::next_folder},
    {38, id::main_menu, true},
};

constexpr frame_button media_buttons[] = {
    {3, id::previous_item},
    {33, id::next_item},
    separator,
    {36, id::open_menu, true, "Open"},
    {17, id::edit},
    {52, id::rotate_anticlockwise},
    {51, id::rotate_clockwise},
    {70, id::tag_menu, true, "Tag"},
    {5, id::tools_menu, true, "Tools"},
    separator,
    {45, id::play},
    {47, id::repeat_toggle},
    {65, id::volume},
    separator,
    {22, id::full_screen},
    {85, id::scale_up},
    {25, id::show_thumbnails},
};

constexpr frame_button view_buttons[] = {
    {39, id::new_folder},
    {21, id::item_count_menu, true},
    {60, id::sort_menu, true},
    {76, id::toggle_layout_scale},
};

// "N items (size)"; no size beside no items (the size formatter rounds
// even zero bytes up to a kilobyte).
std::string item_count_text(const item_summary& summary)
{
    if (summary.items <= 0)
        return "0 items";
    char size[64];
    return std::to_string(summary.items) + " items (" +
           prop::format_size(summary.total_bytes, size, sizeof size, /*approximate=*/false) + ")";
}

}  // namespace

std::span<const frame_button> frame_buttons(frame_toolbar which)
{
    switch (which) {
    case frame_toolbar::browse: return browse_buttons;
    case frame_toolbar::folder: return folder_buttons;
    case frame_toolbar::media: return media_buttons;
    case frame_toolbar::view: return view_buttons;
    }
    return {};
}

bool large_icons(frame_toolbar which)
{
    return which == frame_toolbar::browse || which == frame_toolbar::folder;
}

int volume_icon(int volume)
{
    if (volume >= 999)
        return 65;
    if (volume >= 888)
        return 64;
    if (volume >= 777)
        return 63;
    if (volume >= 666)
        return 62;
    return 61;
}

toolbar_refresh refresh_toolbars(const toolbar_inputs& in)
{
    toolbar_refresh out;
    out.images = {
        {id::play, in.playing ? 42 : 45},
        {id::full_screen, in.full_screen ? 23 : 22},
        {id::volume, volume_icon(in.volume)},
        {id::repeat_toggle, in.auto_play == 2 ? 48 : 47},
    };
    const bool selected = !in.selection_empty;
    out.enabled = {
        {id::play, in.media_open || in.display_has_media},
        {id::volume, true},
        {id::edit, in.can_edit},
        {id::open_menu, selected},
        {id::tools_menu, selected},
        {id::tag_menu, selected},
    };
    return out;
}

const char* sort_button_text(int order)
{
    static const char* const texts[] = {"Default", "Shuffle",     "Size",          "Type",   "Location",
                                        "Rating",  "Date create", "Date modified", "Camera", "Pixels"};
    if (order < 0 || order >= static_cast<int>(std::size(texts)))
        return "Unknown";
    return texts[order];
}

toolbar_texts toolbar_texts_for(const toolbar_text_inputs& in)
{
    toolbar_texts out;
    out.update_shown =
        !in.install_updates && is_newer_version(in.available_version, program_version) && in.today >= in.update_min;
    out.tests_shown = in.tests_offered;
    out.count_text = item_count_text(in.display);
    out.sort_text = sort_button_text(in.sort_order);
    return out;
}

}  // namespace te
