// render/image_lists.cpp: the icon strips cut into lists.
#include "render/image_lists.h"

#include "render/resources.h"

#include <QImageReader>

namespace ui {
namespace {

// The strip in resource `name`, read as the PNG it is: left to detect the
// format, Qt would first load every image format plugin (and their
// libraries) to ask each one, on the way to the first window.
QImage png_strip(const char* name)
{
    QImageReader reader(render::resource_path(name), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

image_list::image_list(QImage strip, int icon_size)
    : m_strip(strip.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
      m_icon_size(icon_size),
      m_count(icon_size > 0 && m_strip.height() >= icon_size ? m_strip.width() / icon_size : 0)
{
}

QImage image_list::icon(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    return m_strip.copy(index * m_icon_size, 0, m_icon_size, m_icon_size);
}

const image_list& small_icons()
{
    static const image_list list(png_strip("icons16.png"), 16);
    return list;
}

const image_list& large_icons()
{
    static const image_list list(png_strip("icons32.png"), 32);
    return list;
}

const image_list& icons_of_size(int device_pixels)
{
    if (device_pixels <= 24)
        return small_icons();
    if (device_pixels <= 48)
        return large_icons();
    static const image_list list(png_strip("icons64.png"), 64);
    return list;
}

}  // namespace ui
