// render/canvas_textures.cpp: the canvas operations that make and fill
// textures on its device.
#include "render/canvas.h"

#include "foundation/error_log.h"
#include "media/surface.h"
#include "render/resources.h"

#include <QImage>

#include <cstring>

namespace render {
namespace {

// A straight-alpha BGRA surface of `picture`; invalid when it is null.
pix::surface surface_of(const QImage& picture)
{
    pix::surface out;
    if (picture.isNull())
        return out;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (!out.allocate(argb.width(), argb.height(), argb.hasAlphaChannel()))
        return out;
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(out.row(y), argb.constScanLine(y), static_cast<std::size_t>(argb.width()) * 4);
    return out;
}

}  // namespace

texture canvas::create_texture(const pix::surface& picture)
{
    std::lock_guard guard(m_lock);
    texture made;
    if (m_device && picture.is_valid())
        (void)made.create(*m_device, picture);
    return made;
}

texture canvas::create_empty_texture(sizei size, int kind)
{
    std::lock_guard guard(m_lock);
    texture made;
    if (m_device)
        (void)made.create_empty(*m_device, size, kind);
    return made;
}

void canvas::update_texture(texture& t, const void* pixels, int row_pitch)
{
    m_device->update_texture(*t.gpu(), 0, 0, t.width(), t.height(), pixels, row_pitch);
}

texture canvas::load_png_texture(const char* name)
{
    std::lock_guard guard(m_lock);
    texture made;
    const QByteArray bytes = read_resource(name);
    if (bytes.isEmpty() || !m_device)
        return made;
    const pix::surface picture = surface_of(QImage::fromData(bytes, "PNG"));
    if (!made.create(*m_device, picture))
        te::log_line(std::string("canvas: the picture ") + name + " could not be made a texture");
    return made;
}

}  // namespace render
