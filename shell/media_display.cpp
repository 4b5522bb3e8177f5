// shell/media_display.cpp: the media display's accessors.
#include "shell/media_display.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "shell/settings_values.h"
#include "shell/texture_state.h"

namespace te {

media_display::media_display(const settings& options, av_player_i& player, av_clock& clock)
    : m_options(options), m_player(player), m_clock(clock)
{
}

media_display::~media_display()
{
    // Members are destroyed in reverse order of declaration, so without this call m_info would go
    // before the elements; here they are released while every member still exists.
    m_elements.clear();
}

void media_display::show_selection(const item_set& selected)
{
    const bool one_file = selected.folders.empty() && selected.files.size() == 1;
    // front() is reached only when exactly one file is selected, so an empty list is never read;
    // one file plus one folder gives null.
    m_shown_item = one_file ? selected.files.front() : nullptr;
}

std::string media_display::shown_name() const
{
    return m_shown_item ? m_shown_item->name.c_str() : "";
}

pix::recti media_display::rect() const
{
    if (m_elements.empty())
        return {};
    return m_elements.front()->rectangle.rounded();
}

pix::sizei media_display::pixel_size() const
{
    if (m_elements.empty())
        return {};
    const texture_state& shown = *m_elements.front();
    // Only when both sides are 0 does a placeholder's own picture supply the size.
    if (shown.full_size.cx == 0 && shown.full_size.cy == 0) {
        if (!shown.placeholder)
            return {};
        return {static_cast<int>(shown.picture.width()), static_cast<int>(shown.picture.height())};
    }
    const bool sideways = shown.orientation >= 5 && shown.orientation <= 8;
    // With the option on, 4000 x 3000 at orientation 6 gives 3000 x 4000; at orientation 3 it
    // stays 4000 x 3000.
    if (sideways && m_options.show_rotated.load())
        return {shown.full_size.cy, shown.full_size.cx};
    return shown.full_size;
}

pix::image media_display::find_loaded_image(const drawable_item* item) const
{
    for (const auto& element : m_elements)
        if (element->item && element->item.get() == item)
            return element->picture;
    return {};
}

void media_display::stop_slideshow()
{
    m_slideshow = false;
    m_slideshow_ticks = 0;
}

void media_display::count_slideshow_tick()
{
    if (m_slideshow)
        ++m_slideshow_ticks;
}

}  // namespace te
